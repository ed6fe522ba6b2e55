# Install-time step (included by the install rules of QvInstall.cmake):
# moves the debug information of one installed binary into a file of its own
# and strips the binary. ELF and PE: objcopy with a .gnu_debuglink back to
# the binary; Mach-O: a .dSYM folder from dsymutil, then strip.
set(qv_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(qv_binary "${qv_prefix}/${QV_SPLIT_FILE}")
# Under <prefix>/lib/debug at the binary's own absolute path (without DESTDIR).
set(qv_debug "${qv_prefix}/${QV_DEBUG_DIR}${CMAKE_INSTALL_PREFIX}/${QV_SPLIT_FILE}")
get_filename_component(qv_debug_dir "${qv_debug}" DIRECTORY)
file(MAKE_DIRECTORY "${qv_debug_dir}")

function(qv_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGV0} failed on ${qv_binary}: ${err}")
  endif()
endfunction()

if(QV_MACHO)
  if(QV_DSYMUTIL)
    # For a universal binary dsymutil joins the slices' debug information
    # with the program named lipo, found on PATH.
    set(qv_tools "${qv_debug_dir}/.tools")
    file(MAKE_DIRECTORY "${qv_tools}")
    if(QV_LIPO)
      file(CREATE_LINK "${QV_LIPO}" "${qv_tools}/lipo" SYMBOLIC)
    endif()
    qv_run("${CMAKE_COMMAND}" -E env "PATH=${qv_tools}:$ENV{PATH}" "${QV_DSYMUTIL}" "${qv_binary}" -o "${qv_debug}.dSYM")
    file(REMOVE_RECURSE "${qv_tools}")
  endif()
  qv_run("${QV_STRIP}" -S -x "${qv_binary}")
  message(STATUS "Stripped: ${qv_binary}")
else()
  qv_run("${QV_OBJCOPY}" --only-keep-debug "${qv_binary}" "${qv_debug}.debug")
  # The link names the debug file; objcopy reads it to record its checksum.
  qv_run("${QV_OBJCOPY}" --strip-debug --strip-unneeded "--add-gnu-debuglink=${qv_debug}.debug" "${qv_binary}")
  message(STATUS "Stripped: ${qv_binary}, debug information in ${qv_debug}.debug")
endif()
