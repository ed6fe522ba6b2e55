# Fails when a source folder includes one it must not, so dependencies run one
# way: the engine stands alone, parameters sit on the interface header, the
# processor and the controller share only parameters and the state codec,
# and only the module puts them together.
#   cmake -DQV_SOURCE_ROOT=<tree> -P check_includes.cmake
# Tests and benchmarks may include anything and are not read.

cmake_minimum_required(VERSION 3.25)

set(allowed_abi abi)
set(allowed_dsp dsp)
set(allowed_params params abi)
set(allowed_state state params abi)
set(allowed_processor processor state params dsp abi)
set(allowed_controller controller state params abi)
set(allowed_module module processor controller params abi)
set(allowed_host host abi)
set(checked abi dsp params state processor controller module host)
set(unchecked tests bench cmake scripts)

if(NOT IS_DIRECTORY "${QV_SOURCE_ROOT}")
  message(FATAL_ERROR "QV_SOURCE_ROOT=${QV_SOURCE_ROOT} is not a folder")
endif()
set(ours ${checked} ${unchecked})
set(faults "")

# A code folder that the rules do not know is a fault of its own.
file(GLOB top LIST_DIRECTORIES true RELATIVE "${QV_SOURCE_ROOT}" "${QV_SOURCE_ROOT}/*")
foreach(folder ${top})
  if(EXISTS "${QV_SOURCE_ROOT}/${folder}/CMakeLists.txt" AND NOT folder IN_LIST ours)
    list(APPEND faults "${folder}/: no include rules for this folder (add them to check_includes.cmake)")
  endif()
endforeach()

foreach(folder ${checked})
  file(GLOB_RECURSE sources RELATIVE "${QV_SOURCE_ROOT}"
    "${QV_SOURCE_ROOT}/${folder}/*.h" "${QV_SOURCE_ROOT}/${folder}/*.cpp" "${QV_SOURCE_ROOT}/${folder}/*.c")
  foreach(source ${sources})
    file(STRINGS "${QV_SOURCE_ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      string(FIND "${line}" "\"" quoted)
      if(header MATCHES "^\\.\\./|/\\.\\./")
        list(APPEND faults "${source}: ${header}: name the folder from the top, not with ..")
      elseif(header MATCHES "^([^/]+)/")
        set(target "${CMAKE_MATCH_1}")
        if(target IN_LIST ours AND NOT target IN_LIST allowed_${folder})
          string(REPLACE ";" ", " may "${allowed_${folder}}")
          list(APPEND faults "${source}: ${header}: ${folder}/ may include only ${may}")
        endif()
      elseif(NOT quoted EQUAL -1)
        # A sibling of the including file is fine; anything else names its folder.
        get_filename_component(here "${QV_SOURCE_ROOT}/${source}" DIRECTORY)
        if(NOT EXISTS "${here}/${header}")
          list(APPEND faults "${source}: \"${header}\": name the folder, as in \"${folder}/${header}\"")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  foreach(fault ${faults})
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} include(s) against the folder rules")
endif()
message(STATUS "includes follow the folder rules")
