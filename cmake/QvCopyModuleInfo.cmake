# cmake -DFROM=... -DTO=... -P QvCopyModuleInfo.cmake
# A cross-built bundle carries the moduleinfo.json that the Linux build's
# qvhost wrote from the factory: every platform reports the same class texts.
if(NOT EXISTS "${FROM}")
  message(FATAL_ERROR "no ${FROM}: build the Linux bundle first (cmake --preset linux && "
                      "cmake --build --preset linux), or set QV_MODULEINFO_FROM")
endif()
file(COPY_FILE "${FROM}" "${TO}" ONLY_IF_DIFFERENT)
