@echo off
rem The demo DOS program of Pelox 95: shows a greeting for three seconds.
rem WAIT.COM (built from WAIT.S) does the waiting.
echo.
echo   Hello from Pelox 95!
echo.
echo   DOSBox started this DOS program for you.
echo   It ends by itself in three seconds.
echo.
WAIT
