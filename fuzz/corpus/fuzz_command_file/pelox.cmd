 1 
/home/me/pelox
/tmp/peloxtmp
HANDY
/opt/handy
GreatA~1.gb
/roms/gb
 -nosound -scale 2 -c "mount c ""%ROMDIR%""" -c "call %ROMNAME%" %ROM%
 2 
GB
GBC
nil
