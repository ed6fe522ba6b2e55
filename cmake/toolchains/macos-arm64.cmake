# macOS arm64 (Apple silicon, macOS 11 and later), cross-compiled on Debian
# like the x86-64 slice, from the same source and flags; the two slices are
# joined into one universal binary (see cmake/QvMacosUniversal.cmake).
set(QV_MACOS_ARCH arm64)
set(QV_MACOS_MIN 11.0)
set(QV_MACOS_HEADER_ARCH aarch64)
set(CMAKE_SYSTEM_VERSION 20.0)  # macOS 11
include(${CMAKE_CURRENT_LIST_DIR}/macos-x86_64.cmake)
