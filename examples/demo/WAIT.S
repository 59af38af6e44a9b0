# WAIT.COM: a DOS program that waits about three seconds and then ends.
# HELLO.BAT runs it so that its greeting stays on the screen for a moment.
# Build (GNU binutils):
#   as --32 WAIT.S -o wait.o && objcopy -O binary -j .text wait.o WAIT.COM
        .code16
        .text
        mov     $0x00, %ah          # BIOS: read the tick count (18.2 a second) into CX:DX
        int     $0x1a
        mov     %dx, %bx            # BX = tick count at the start
        sti
again:  hlt                         # sleep until the next interrupt
        mov     $0x00, %ah
        int     $0x1a
        mov     %dx, %ax
        sub     %bx, %ax            # ticks gone by since the start
        cmp     $55, %ax            # 55 ticks are about three seconds
        jb      again
        mov     $0x4c00, %ax        # DOS: end the program with exit code 0
        int     $0x21
