# Cross build of the Windows programs with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64):
#   cmake --preset windows   or   cmake --toolchain cmake/mingw-w64-x86_64.cmake ...
#
# Thread flavour: win32, named by its full compiler name so that the machine's
# update-alternatives choice cannot change the build. The programs run one
# thread and use no C++ threading, and the win32 flavour's runtime needs no
# libwinpthread-1.dll, so with libgcc and libstdc++ linked statically the .exe
# files import system DLLs only. The posix flavour would add winpthreads for
# nothing.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# Programs (the picture generators run through cmake -P) come from the build
# host; libraries and headers only from the MinGW-w64 tree.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
