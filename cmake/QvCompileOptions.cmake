# Flags for every target of every platform. Signal processing must give the
# same bits everywhere: no contraction into fused multiply-adds, no fast-math.
# (C and C++ only: the Windows resource compiler takes none of them.)
set(qv_c_cxx "$<COMPILE_LANGUAGE:C,CXX>")
add_compile_options(
  "$<${qv_c_cxx}:-ffp-contract=off;-fno-fast-math;-fno-associative-math;-fno-reciprocal-math>"
  "$<${qv_c_cxx}:-Wall;-Wextra;-Wpedantic>")
if(QV_WERROR)
  add_compile_options("$<${qv_c_cxx}:-Werror>")
  # GCC 12 warns of overlapping copies inside std::string when it inlines
  # concatenations at -O2 and above (a known false positive): shown, not fatal.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    add_compile_options("$<${qv_c_cxx}:-Wno-error=restrict>")
  endif()
endif()

# Fuzz builds give libFuzzer the coverage of every target.
if(QV_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QV_SANITIZE)
  add_compile_options("$<${qv_c_cxx}:-fsanitize=${QV_SANITIZE};-fno-omit-frame-pointer;-fno-sanitize-recover=all>")
  add_link_options(-fsanitize=${QV_SANITIZE})
endif()

# Module code: no exceptions, no run-time type information.
function(qv_module_code target)
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti>")
endfunction()

# A target finds "<folder>/<file>.h" only for the folders it is given: each
# folder has an include root of its own in the build tree, a directory that
# holds nothing but a link to the folder.
function(qv_include_folders target scope)
  foreach(folder ${ARGN})
    set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(MAKE_DIRECTORY ${root})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()
