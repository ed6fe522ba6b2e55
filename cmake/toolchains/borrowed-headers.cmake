# Header-only libraries of Debian's own (CLI11, the LV2 headers) through a folder that holds
# nothing else, so no header or library of the build machine is found for
# the target: the folder goes onto CMAKE_FIND_ROOT_PATH.
set(QV_BORROWED_HEADERS ${CMAKE_BINARY_DIR}/borrowed-headers)
foreach(borrowed include/CLI share/cmake/CLI11 include/lv2)
  if(EXISTS /usr/${borrowed} AND NOT EXISTS ${QV_BORROWED_HEADERS}/${borrowed})
    get_filename_component(parent ${QV_BORROWED_HEADERS}/${borrowed} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK /usr/${borrowed} ${QV_BORROWED_HEADERS}/${borrowed} SYMBOLIC)
  endif()
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${QV_BORROWED_HEADERS})
