# The include check on a small tree with one fault of each kind: it must fail
# and name exactly these, and nothing that is allowed.
#   cmake -DQV_CHECKER=<check_includes.cmake> -P check_fixture.cmake
cmake_minimum_required(VERSION 3.25)

set(expected
  "plugins/: no include rules for this folder (add them to check_includes.cmake)"
  "dsp/engine.cpp: params/parameters.h: dsp/ may include only dsp"
  "params/value_text.cpp: \"missing.h\": name the folder, as in \"params/missing.h\""
  "processor/component.cpp: module/identifiers.h: processor/ may include only processor, state, params, dsp, abi"
  "processor/component.cpp: controller/controller_create.h: processor/ may include only processor, state, params, dsp, abi"
  "host/session.cpp: ../dsp/plugin.h: name the folder from the top, not with .."
  "host/session.cpp: processor/processor_create.h: host/ may include only host, abi")

get_filename_component(here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_ROOT=${here}/fixture -P ${QV_CHECKER}
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with forbidden includes")
endif()
string(REGEX REPLACE "\nCMake Error.*" "" errors "${errors}")
string(REPLACE "\n" ";" reported "${errors}")
list(SORT reported)
list(SORT expected)
if(NOT reported STREQUAL expected)
  string(REPLACE ";" "\n  " reported "${reported}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "reported:\n  ${reported}\nexpected:\n  ${expected}")
endif()
