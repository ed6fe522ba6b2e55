# Places a plug-in module into the VST 3 bundle layout under the build folder:
#   <build>/<name>.vst3/Contents/<platform folder>/<binary>
#   <build>/<name>.vst3/Contents/Resources/
set(QV_BUNDLE_NAME qv_vibrato_fx)
# macOS bundle identifiers allow letters, digits, hyphens and dots only.
string(REPLACE "_" "-" _qv_identifier_name ${QV_BUNDLE_NAME})
set(QV_BUNDLE_IDENTIFIER example.kelvidor.${_qv_identifier_name})
set(QV_BUNDLE_DIR ${CMAKE_BINARY_DIR}/${QV_BUNDLE_NAME}.vst3)

if(WIN32)
  set(QV_BUNDLE_ARCH_DIR ${QV_BUNDLE_DIR}/Contents/x86_64-win)
  set(QV_BUNDLE_SUFFIX .vst3)
elseif(APPLE)
  set(QV_BUNDLE_ARCH_DIR ${QV_BUNDLE_DIR}/Contents/MacOS)
  set(QV_BUNDLE_SUFFIX "")
else()
  # Named as uname -m names the machine the host runs on: x86_64-linux, aarch64-linux.
  set(QV_BUNDLE_ARCH_DIR ${QV_BUNDLE_DIR}/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux)
  set(QV_BUNDLE_SUFFIX .so)
endif()
set(QV_BUNDLE_BINARY ${QV_BUNDLE_ARCH_DIR}/${QV_BUNDLE_NAME}${QV_BUNDLE_SUFFIX})
set(QV_BUNDLE_MODULEINFO ${QV_BUNDLE_DIR}/Contents/Resources/moduleinfo.json)
# The native Linux build that a build without tools of its own (a cross
# build, a build without qvhost) takes its moduleinfo.json, factory presets
# and reference renders from.
set(QV_LINUX_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/linux CACHE PATH "Linux x86-64 build to take generated files from")
if(CMAKE_CROSSCOMPILING)
  set(QV_MODULEINFO_FROM ${QV_LINUX_BUILD_DIR}/${QV_BUNDLE_NAME}.vst3/Contents/Resources/moduleinfo.json
      CACHE FILEPATH "moduleinfo.json of a Linux build, copied into this cross-built bundle")
endif()

function(qv_place_in_bundle target)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${QV_BUNDLE_NAME}
    PREFIX ""
    SUFFIX "${QV_BUNDLE_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${QV_BUNDLE_ARCH_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${QV_BUNDLE_ARCH_DIR})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BUNDLE_DIR}/Contents/Resources)
  # A native build writes moduleinfo.json with its own qvhost (host/); a
  # cross build takes the Linux build's.
  if(CMAKE_CROSSCOMPILING)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DFROM=${QV_MODULEINFO_FROM} -DTO=${QV_BUNDLE_MODULEINFO}
              -P ${PROJECT_SOURCE_DIR}/cmake/QvCopyModuleInfo.cmake)
  endif()
  if(APPLE)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/Info.plist.in ${QV_BUNDLE_DIR}/Contents/Info.plist @ONLY)
    file(WRITE ${QV_BUNDLE_DIR}/Contents/PkgInfo "BNDL????")
  endif()
endfunction()
