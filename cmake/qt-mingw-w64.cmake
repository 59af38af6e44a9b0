# The toolchain scripts/qt-mingw builds Qt with: Debian's MinGW-w64 compilers of the POSIX thread
# model, as cmake/mingw-w64.cmake names them for the project. Its own file, and no Wine: the
# cache of a built Qt is keyed by this text, so a change to the project's toolchain leaves it be.
set(CMAKE_SYSTEM_NAME Windows) # Qt's architecture test needs it
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
