# The macOS bundle binary as one universal file: the x86-64 module of this
# build and an arm64 module built from the same source in a build folder of
# its own (<build>/arm64), joined by llvm-lipo into Contents/MacOS.
include(ExternalProject)

function(qv_macos_universal target)
  set(x86_64_slice_dir ${CMAKE_BINARY_DIR}/slices/x86_64)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${x86_64_slice_dir})

  set(arm64_build ${CMAKE_BINARY_DIR}/arm64)
  set(arm64_slice ${arm64_build}/${QV_BUNDLE_NAME}.vst3/Contents/MacOS/${QV_BUNDLE_NAME})
  ExternalProject_Add(${target}_arm64
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${arm64_build}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/macos-arm64.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DQV_WERROR=${QV_WERROR}
               -DQV_LINUX_BUILD_DIR=${QV_LINUX_BUILD_DIR} -DQV_MODULEINFO_FROM=${QV_MODULEINFO_FROM}
               -DQV_BUILD_TESTS=OFF -DQV_BUILD_HOST=OFF -DQV_BUILD_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${arm64_build} --target ${target} -j 4
    BUILD_BYPRODUCTS ${arm64_slice}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)

  add_custom_command(OUTPUT ${QV_BUNDLE_BINARY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BUNDLE_ARCH_DIR}
    COMMAND ${QV_LLVM_LIPO} -create $<TARGET_FILE:${target}> ${arm64_slice} -output ${QV_BUNDLE_BINARY}
    DEPENDS ${target} ${target}_arm64 ${arm64_slice}
    COMMENT "Joining the x86_64 and arm64 slices into ${QV_BUNDLE_BINARY}")
  add_custom_target(${target}_universal ALL DEPENDS ${QV_BUNDLE_BINARY})
endfunction()
