# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers.
# The same file builds Qt (scripts/build-windows.sh) and Veltrane.
#
# The "-posix" compilers use the winpthreads thread model, which std::thread,
# std::mutex and Qt need; the "-win32" ones lack them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VELTRANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELTRANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELTRANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELTRANE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VELTRANE_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELTRANE_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries, headers and CMake packages come only from the MinGW sysroot and
# from the cross-built Qt (-DVELTRANE_QT_PREFIX=..., also given as
# CMAKE_PREFIX_PATH), never from the host; programs (moc, rcc, uic) from the
# host, through Qt's QT_HOST_PATH.
set(CMAKE_FIND_ROOT_PATH /usr/${VELTRANE_MINGW_TRIPLE})
if(VELTRANE_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VELTRANE_QT_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs built here run on this machine under Wine: ctest runs the test programs
# through it.
find_program(VELTRANE_WINE NAMES wine64 wine)
if(VELTRANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRANE_WINE})
endif()

# The host's rcc (Debian's) compresses resources with zstd where that is smaller; the Qt
# built for Windows here has no zstd (scripts/build-windows.sh), so resources are compressed
# with zlib.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)
