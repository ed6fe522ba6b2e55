# Windows x86-64 from Debian's mingw-w64 (the posix thread variant).
# The C++ and compiler runtimes and winpthread are linked in statically, so
# the module and the test programs import only KERNEL32 and the C runtime.
# Test programs run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

include(${CMAKE_CURRENT_LIST_DIR}/borrowed-headers.cmake)
# pkg-config may only see packages built for the target: libsndfile and its
# codecs, built statically from Debian's sources by
# scripts/build-windows-sndfile.sh (scripts/install-deps.sh windows runs it).
get_filename_component(QV_MINGW_SNDFILE ${CMAKE_CURRENT_LIST_DIR}/../../.cache/mingw-sndfile/prefix ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH ${QV_MINGW_SNDFILE})
set(ENV{PKG_CONFIG_LIBDIR} ${QV_MINGW_SNDFILE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Every Windows program, the tests and the test listing at build time alike,
# runs under wine64 in a wine prefix of the build's own, set up once before
# the first test runs.
find_program(QV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QV_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all ${QV_WINE64})
  set(QV_EMULATOR_SETUP ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
endif()
