# ctest step: runs the glTF export tests that write files, keeping a copy of every file in
# EXPORT_DIR (one folder per test), then has the Khronos glTF validator check the copies. Skips
# (with "glTF validator check skipped") when node or the npm packages of this folder are missing.
#   cmake -DTEST_BINARY=<tests> -DTEST_FILTER=<gtest filter> -DEXPORT_DIR=<folder> -P checkGltfFiles.cmake
find_program(NODE_PROGRAM node)
if(NOT NODE_PROGRAM)
  message("glTF validator check skipped: node is not installed (scripts/setup installs it)")
  return()
endif()
if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/node_modules/gltf-validator/index.js")
  message("glTF validator check skipped: run \"npm ci\" in ${CMAKE_CURRENT_LIST_DIR}")
  return()
endif()

file(REMOVE_RECURSE "${EXPORT_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "VELLORAN_GLTF_DIR=${EXPORT_DIR}"
          "${TEST_BINARY}" "--gtest_filter=${TEST_FILTER}" --gtest_brief=1
  RESULT_VARIABLE tests_result)
if(NOT tests_result EQUAL 0)
  message(FATAL_ERROR "the tests that write the glTF files failed")
endif()
execute_process(
  COMMAND "${NODE_PROGRAM}" "${CMAKE_CURRENT_LIST_DIR}/checkGltf.mjs" "${EXPORT_DIR}"
  RESULT_VARIABLE validator_result)
if(NOT validator_result EQUAL 0)
  message(FATAL_ERROR "the glTF validator did not judge the files as expected")
endif()
