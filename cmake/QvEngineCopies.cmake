# Test builds of the bundle that run one copy of the engine's block loop
# whatever the processor: "baseline" (built without the AVX2 copy) and
# "avx2". Each lives in a build folder of its own, so the shipped bundle
# (which chooses at load) is never touched. Only where the AVX2 copy exists.
include(ExternalProject)
set(QV_ENGINE_COPIES "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT APPLE)
  set(QV_ENGINE_COPIES baseline avx2)
endif()

# The bundle folder of the test build that runs `copy`, into `out`; the
# build target is qv_engine_copy_<copy>.
function(qv_engine_copy_bundle copy out)
  set(folder ${CMAKE_BINARY_DIR}/engine-copies/${copy})
  if(NOT TARGET qv_engine_copy_${copy})
    ExternalProject_Add(qv_engine_copy_${copy}
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${folder}
      CMAKE_ARGS -DQV_TEST_ENGINE_COPY=${copy} -DQV_BUILD_TESTS=OFF -DQV_BUILD_HOST=OFF -DQV_BUILD_BENCH=OFF
                 -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DQV_SANITIZE=${QV_SANITIZE} -DQV_WERROR=${QV_WERROR}
                 -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
                 -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${folder} --target qv_vibrato_fx -j 4
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
  endif()
  set(${out} ${folder}/${QV_BUNDLE_NAME}.vst3 PARENT_SCOPE)
endfunction()
