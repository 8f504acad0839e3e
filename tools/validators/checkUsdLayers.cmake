# ctest step: runs the exchange tests that write USD layers, keeping a copy of every layer in
# LAYER_DIR, then has tinyusdz read the copies. Skips (with "tinyusdz check skipped") when node
# or the npm packages of this folder are missing.
#   cmake -DTEST_BINARY=<tests> -DTEST_FILTER=<gtest filter> -DLAYER_DIR=<folder> -P checkUsdLayers.cmake
find_program(NODE_PROGRAM node)
if(NOT NODE_PROGRAM)
  message("tinyusdz check skipped: node is not installed (scripts/setup installs it)")
  return()
endif()
if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/node_modules/tinyusdz/tinyusdz.wasm")
  message("tinyusdz check skipped: run \"npm ci\" in ${CMAKE_CURRENT_LIST_DIR}")
  return()
endif()

file(REMOVE_RECURSE "${LAYER_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "VELLORAN_USD_LAYER_DIR=${LAYER_DIR}"
          "${TEST_BINARY}" "--gtest_filter=${TEST_FILTER}" --gtest_brief=1
  RESULT_VARIABLE tests_result)
if(NOT tests_result EQUAL 0)
  message(FATAL_ERROR "the tests that write the layers failed")
endif()
execute_process(
  COMMAND "${NODE_PROGRAM}" "${CMAKE_CURRENT_LIST_DIR}/checkUsda.mjs" "${LAYER_DIR}"
  RESULT_VARIABLE reader_result)
if(NOT reader_result EQUAL 0)
  message(FATAL_ERROR "tinyusdz did not read the layers as expected")
endif()
