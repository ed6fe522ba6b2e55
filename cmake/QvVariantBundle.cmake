# A test build of the bundle with one cache setting added (a broken build for
# the checks to catch, one engine copy forced), in a build folder of its own
# so the bundle under test is never touched. The build target is TARGET, the
# folder ${CMAKE_BINARY_DIR}/FOLDER; OUT gets the bundle's path.
include_guard(GLOBAL)
include(ExternalProject)

function(qv_variant_bundle target folder setting out)
  set(dir ${CMAKE_BINARY_DIR}/${folder})
  if(NOT TARGET ${target})
    ExternalProject_Add(${target}
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${dir}
      CMAKE_ARGS -D${setting} -DQV_BUILD_TESTS=OFF -DQV_BUILD_HOST=OFF -DQV_BUILD_BENCH=OFF
                 -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DQV_SANITIZE=${QV_SANITIZE} -DQV_WERROR=${QV_WERROR}
                 -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
                 -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} --target qv_vibrato_fx -j 4
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
  endif()
  set(${out} ${dir}/${QV_BUNDLE_NAME}.vst3 PARENT_SCOPE)
endfunction()
