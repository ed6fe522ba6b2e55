# Fails when a source folder includes one it must not, so dependencies run one
# way: the engine stands alone, parameters sit on the interface header, the
# processor and the controller share only parameters and the state codec,
# and only the module puts them together. The LV2 front stands beside them
# on the engine, the parameters and the preset table. Inside host/ the rooms run one way
# too: commands over checks, formats and session, those over text.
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
set(allowed_presets presets host abi)
set(allowed_lv2 lv2 dsp params presets)
set(checked abi dsp params state processor controller module host presets lv2)

# The rooms of host/ and what each may include of host/; main.cpp, at the
# top, may include every room.
set(host_rooms text session formats signals checks commands)
set(allowed_host_text text)
set(allowed_host_session session text)
set(allowed_host_formats formats session text)
set(allowed_host_signals signals)
set(allowed_host_checks checks session signals text)
set(allowed_host_commands commands checks formats session signals text)
set(allowed_host_ ${host_rooms})
set(unchecked tests bench cmake scripts)

# The engine takes from the system nothing but the standard C and C++
# headers: a platform header (<sched.h>, <windows.h>, <immintrin.h>) would
# tie it to one system or one processor.
set(system_headers_dsp
  # C++ library
  algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts condition_variable
  coroutine deque exception execution expected filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
  memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
  semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version
  # C library, both spellings
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef cstdint
  cstdio cstdlib cstring ctime cuchar cwchar cwctype
  assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h stdarg.h
  stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h)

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

# host/<room>/... including host/<other>/...: the other room must be allowed.
function(qv_check_host_room source header)
  set(room "")
  if(source MATCHES "^host/([^/]+)/")
    set(room "${CMAKE_MATCH_1}")
  endif()
  if(NOT room STREQUAL "" AND NOT room IN_LIST host_rooms)
    return()  # an unknown room is reported once, below
  endif()
  set(other "")
  if(header MATCHES "^host/([^/]+)/")
    set(other "${CMAKE_MATCH_1}")
  endif()
  if(NOT other IN_LIST allowed_host_${room})
    if(room STREQUAL "")
      set(who "host/")
    else()
      set(who "host/${room}/")
    endif()
    set(may "")
    foreach(allowed ${allowed_host_${room}})
      list(APPEND may "host/${allowed}")
    endforeach()
    string(REPLACE ";" ", " may "${may}")
    set(faults ${faults} "${source}: ${header}: ${who} may include only ${may}" PARENT_SCOPE)
  endif()
endfunction()

# A room of host/ that the rules do not know is a fault of its own.
file(GLOB host_entries LIST_DIRECTORIES true RELATIVE "${QV_SOURCE_ROOT}/host" "${QV_SOURCE_ROOT}/host/*")
foreach(entry ${host_entries})
  if(IS_DIRECTORY "${QV_SOURCE_ROOT}/host/${entry}" AND NOT entry IN_LIST host_rooms)
    list(APPEND faults "host/${entry}/: no include rules for this room of host/ (add them to check_includes.cmake)")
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
      if(quoted EQUAL -1 AND DEFINED system_headers_${folder} AND NOT header IN_LIST system_headers_${folder})
        list(APPEND faults "${source}: <${header}>: ${folder}/ may include only standard C and C++ headers")
      elseif(header MATCHES "^\\.\\./|/\\.\\./")
        list(APPEND faults "${source}: ${header}: name the folder from the top, not with ..")
      elseif(header MATCHES "^([^/]+)/")
        set(target "${CMAKE_MATCH_1}")
        if(target IN_LIST ours AND NOT target IN_LIST allowed_${folder})
          string(REPLACE ";" ", " may "${allowed_${folder}}")
          list(APPEND faults "${source}: ${header}: ${folder}/ may include only ${may}")
        elseif(folder STREQUAL "host" AND target STREQUAL "host")
          qv_check_host_room("${source}" "${header}")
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
