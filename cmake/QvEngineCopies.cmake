# Test builds of the bundle that run one copy of the engine's block loop
# whatever the processor: "baseline" (built without the AVX2 copy) and
# "avx2". Each lives in a build folder of its own, so the shipped bundle
# (which chooses at load) is never touched. Only where the AVX2 copy exists.
include(${CMAKE_CURRENT_LIST_DIR}/QvVariantBundle.cmake)
set(QV_ENGINE_COPIES "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT APPLE)
  set(QV_ENGINE_COPIES baseline avx2)
endif()

# The bundle folder of the test build that runs `copy`, into `out`; the
# build target is qv_engine_copy_<copy>.
function(qv_engine_copy_bundle copy out)
  qv_variant_bundle(qv_engine_copy_${copy} engine-copies/${copy} QV_TEST_ENGINE_COPY=${copy} bundle)
  set(${out} ${bundle} PARENT_SCOPE)
endfunction()
