# Linux aarch64 from Debian's cross compiler (g++-aarch64-linux-gnu), with the
# same flags as every other target. The module links the C++ and compiler
# runtimes statically, as on x86-64. Test programs run under Debian's
# qemu-user.
# With QV_AARCH64_CLANG, Debian's clang compiles instead (against the same
# cross libraries, linked by lld): the compiler of the macOS arm64 slice,
# whose code cannot run here, run on Linux.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QV_CROSS_TRIPLE aarch64-linux-gnu)
if(QV_AARCH64_CLANG)
  find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
  find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
  set(CMAKE_C_COMPILER_TARGET ${QV_CROSS_TRIPLE})
  set(CMAKE_CXX_COMPILER_TARGET ${QV_CROSS_TRIPLE})
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT -fuse-ld=lld)
  endforeach()
else()
  set(CMAKE_C_COMPILER ${QV_CROSS_TRIPLE}-gcc)
  set(CMAKE_CXX_COMPILER ${QV_CROSS_TRIPLE}-g++)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/borrowed-headers.cmake)
# pkg-config may only see packages built for the target: Debian's arm64
# multiarch packages (libsndfile1-dev:arm64, from scripts/install-deps.sh
# aarch64), whose headers and libraries the cross compiler finds by itself.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QV_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Programs run on Debian's arm64 runtime (libc6:arm64, libstdc++6:arm64,
# which libsndfile1-dev:arm64 brings): with / as qemu's root, the loader and
# the C library are of one build. The cross root's loader would find that C
# library in /lib/aarch64-linux-gnu before its own, and hang.
find_program(QV_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(QV_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_QEMU_AARCH64} -L /)
endif()
