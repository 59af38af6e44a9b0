# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which the
# C++ standard library's threads need). Every program links the compiler's runtime statically,
# so an .exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELOX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELOX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELOX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PELOX_MINGW_PREFIX}-windres)

# A Qt built for MinGW (scripts/qt-mingw) lives outside the MinGW root: the prefixes named on the
# command line are roots too, so find_package looks in them.
set(CMAKE_FIND_ROOT_PATH /usr/${PELOX_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in; the system DLLs stay imports as always.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests, their discovery and the icon drawing run under Wine when it is there, in a Wine
# prefix of the build's own: never in the user's ~/.wine, whoever runs them (ctest, the build).
# No Mono or Gecko offers there, and none of Wine's own messages. Wine names the host's files in
# the encoding of the locale: a UTF-8 one, whatever the user's, so every Windows name can be a
# file (C.UTF-8 is built into the C library).
# A bare Wine named as the emulator (as a build folder of earlier days has it) gets the same.
if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "/wine(64)?$")
    set(PELOX_WINE ${CMAKE_CROSSCOMPILING_EMULATOR})
elseif(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(PELOX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
endif()
if(PELOX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env LC_ALL=C.UTF-8 WINEPREFIX=${CMAKE_BINARY_DIR}/wine
        WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" ${PELOX_WINE})
endif()
