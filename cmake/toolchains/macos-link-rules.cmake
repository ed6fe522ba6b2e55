# Read after CMake's own Darwin rules: the plug-in module is a bundle linked
# by ld64.lld directly against the package's libSystem stub. arm64 code must
# carry a code signature to run: ld64.lld writes an ad-hoc one.
if(QV_MACOS_ARCH STREQUAL "arm64")
  set(_qv_macos_sign -adhoc_codesign)
else()
  set(_qv_macos_sign "")
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_CREATE_SHARED_MODULE
    "<CMAKE_LINKER> -arch ${QV_MACOS_ARCH} -platform_version macos ${QV_MACOS_MIN} ${QV_MACOS_SDK_VERSION} -bundle ${_qv_macos_sign} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${QV_MACOS_LIBSYSTEM}")
endforeach()
