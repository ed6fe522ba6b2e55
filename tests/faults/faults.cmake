# A deliberately broken module, only for the host's checks to catch
# (tests/host builds these bundles in folders of their own with
# -DQV_TEST_FAULT=<fault>). The fault lives in test-only sources linked into
# the module; the product sources know nothing of it.
set(QV_TEST_FAULT "" CACHE STRING "Test-only processor fault: empty, drop_state or ignore_automation")
if(NOT QV_TEST_FAULT)
  return()
endif()
if(NOT QV_TEST_FAULT MATCHES "^(drop_state|ignore_automation)$")
  message(FATAL_ERROR "QV_TEST_FAULT=${QV_TEST_FAULT}: expected drop_state or ignore_automation")
endif()
target_sources(qv_vibrato_fx PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/processor_fault.cpp
  ${CMAKE_CURRENT_LIST_DIR}/${QV_TEST_FAULT}.cpp)
qv_include_folders(qv_vibrato_fx PRIVATE tests dsp)
