# cmake --install: the bundle where hosts look, qvhost beside the system's
# programs. Components:
#   plugin  <prefix>/lib/vst3/qv_vibrato_fx.vst3, <prefix>/lib/lv2/qv_vibrato_fx.lv2
#   host    <prefix>/bin/qvhost
# Builds with optimisation (every type but Debug; no sanitizers) install
# stripped binaries. Each one's debug information goes into a file of its
# own, linked back to it by name (.gnu_debuglink), at
# <prefix>/lib/debug/<absolute installed path>.debug, where gdb looks with
# its debug-file-directory set to <prefix>/lib/debug (on macOS a .dSYM folder).
# More files for an install (presets, say) go in with COMPONENT plugin.
set(QV_INSTALL_VST3_DIR lib/vst3)
set(QV_INSTALL_LV2_DIR lib/lv2)
set(QV_INSTALL_BIN_DIR bin)
set(QV_INSTALL_DEBUG_DIR lib/debug)

set(QV_STRIP_ON_INSTALL OFF)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT QV_SANITIZE)
  if(CMAKE_STRIP AND (APPLE OR CMAKE_OBJCOPY))
    set(QV_STRIP_ON_INSTALL ON)
  else()
    message(WARNING "no objcopy and strip for this target: cmake --install keeps the binaries unstripped")
  endif()
endif()

# Strips an installed file (given relative to the prefix) after its install
# rule, keeping its debug information in the debug component.
function(qv_install_split_debug relative component)
  if(NOT QV_STRIP_ON_INSTALL)
    return()
  endif()
  find_program(QV_DSYMUTIL NAMES dsymutil-14 dsymutil)
  install(CODE "
    set(QV_SPLIT_FILE \"${relative}\")
    set(QV_DEBUG_DIR \"${QV_INSTALL_DEBUG_DIR}\")
    set(QV_OBJCOPY \"${CMAKE_OBJCOPY}\")
    set(QV_STRIP \"${CMAKE_STRIP}\")
    set(QV_DSYMUTIL \"${QV_DSYMUTIL}\")
    set(QV_LIPO \"${QV_LLVM_LIPO}\")
    set(QV_MACHO ${APPLE})
    include(\"${PROJECT_SOURCE_DIR}/cmake/QvSplitDebug.cmake\")" COMPONENT ${component})
endfunction()

install(DIRECTORY ${QV_BUNDLE_DIR} DESTINATION ${QV_INSTALL_VST3_DIR} USE_SOURCE_PERMISSIONS COMPONENT plugin)
file(RELATIVE_PATH qv_bundle_binary_in_bundle ${QV_BUNDLE_DIR} ${QV_BUNDLE_BINARY})
qv_install_split_debug(${QV_INSTALL_VST3_DIR}/${QV_BUNDLE_NAME}.vst3/${qv_bundle_binary_in_bundle} plugin)

if(TARGET qv_vibrato_fx_lv2)
  install(DIRECTORY ${QV_LV2_BUNDLE_DIR} DESTINATION ${QV_INSTALL_LV2_DIR} USE_SOURCE_PERMISSIONS COMPONENT plugin)
  qv_install_split_debug(${QV_INSTALL_LV2_DIR}/${QV_BUNDLE_NAME}.lv2/${QV_LV2_BINARY_NAME} plugin)
endif()

if(TARGET qvhost)
  install(TARGETS qvhost RUNTIME DESTINATION ${QV_INSTALL_BIN_DIR} COMPONENT host)
  qv_install_split_debug(${QV_INSTALL_BIN_DIR}/$<TARGET_FILE_NAME:qvhost> host)
endif()
