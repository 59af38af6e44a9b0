 3 
C:\EMU
c:\peloxtmp
DOSBOX
C:\DOSBOX
BIGFOL~1.
C:\ROMS

 0 
nil
