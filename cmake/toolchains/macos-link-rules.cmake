# Read after CMake's own Darwin rules: the plug-in module is a bundle linked
# by ld64.lld directly against the package's libSystem stub.
foreach(lang C CXX)
  set(CMAKE_${lang}_CREATE_SHARED_MODULE
    "<CMAKE_LINKER> -arch x86_64 -platform_version macos ${QV_MACOS_MIN} ${QV_MACOS_SDK_VERSION} -bundle <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${QV_MACOS_LIBSYSTEM}")
endforeach()
