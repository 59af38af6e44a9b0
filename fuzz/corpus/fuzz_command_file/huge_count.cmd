 2 
/home
/tmp/peloxtmp
MAME
/usr/games
pacman.zip
/roms
 -skip "open
2000000000
ZIP
nil
