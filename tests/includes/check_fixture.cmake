# The include check on a small tree with one fault of each kind: it must fail
# and name exactly these, and nothing that is allowed.
#   cmake -DQV_CHECKER=<check_includes.cmake> -P check_fixture.cmake
cmake_minimum_required(VERSION 3.25)

set(expected
  "plugins/: no include rules for this folder (add them to check_includes.cmake)"
  "dsp/engine.cpp: params/parameters.h: dsp/ may include only dsp"
  "dsp/scheduler.cpp: <sched.h>: dsp/ may include only standard C and C++ headers"
  "params/value_text.cpp: \"missing.h\": name the folder, as in \"params/missing.h\""
  "processor/component.cpp: module/identifiers.h: processor/ may include only processor, state, params, dsp, abi"
  "processor/component.cpp: controller/controller_create.h: processor/ may include only processor, state, params, dsp, abi"
  "host/session/session.cpp: ../dsp/plugin.h: name the folder from the top, not with .."
  "host/session/session.cpp: processor/processor_create.h: host/ may include only host, abi"
  "host/gadgets/: no include rules for this room of host/ (add them to check_includes.cmake)"
  "host/main.cpp: host/main.h: host/ may include only host/text, host/session, host/formats, host/signals, host/checks, host/commands"
  "host/checks/bus.cpp: host/commands/commands.h: host/checks/ may include only host/checks, host/session, host/signals, host/text"
  "host/formats/wave.cpp: host/checks/check.h: host/formats/ may include only host/formats, host/session, host/text"
  "host/session/session.cpp: host/formats/audio_file.h: host/session/ may include only host/session, host/text"
  "host/signals/sine.cpp: host/text/utf16.h: host/signals/ may include only host/signals"
  "host/text/words.cpp: host/session/plugin_session.h: host/text/ may include only host/text")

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
