# Flags for every target of every platform. Signal processing must give the
# same bits everywhere: no contraction into fused multiply-adds, no fast-math.
# (C and C++ only: the Windows resource compiler takes none of them.)
set(qv_c_cxx "$<COMPILE_LANGUAGE:C,CXX>")
add_compile_options(
  "$<${qv_c_cxx}:-ffp-contract=off;-fno-fast-math;-fno-associative-math;-fno-reciprocal-math>"
  "$<${qv_c_cxx}:-Wall;-Wextra;-Wpedantic>")

if(QV_SANITIZE)
  add_compile_options("$<${qv_c_cxx}:-fsanitize=${QV_SANITIZE};-fno-omit-frame-pointer;-fno-sanitize-recover=all>")
  add_link_options(-fsanitize=${QV_SANITIZE})
endif()

# Module code: no exceptions, no run-time type information.
function(qv_module_code target)
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti>")
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
