# ctest step: runs the version comparison's oracle test, which writes the pairs it compared and
# the signs it got to PAIRS_FILE, then has npm's semver order the same pairs. Skips (with
# "semver check skipped") when node or the npm packages of this folder are missing.
#   cmake -DTEST_BINARY=<tests> -DTEST_FILTER=<gtest filter> -DPAIRS_FILE=<file> -P checkVersionPairs.cmake
find_program(NODE_PROGRAM node)
if(NOT NODE_PROGRAM)
  message("semver check skipped: node is not installed (scripts/setup installs it)")
  return()
endif()
if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/node_modules/semver/package.json")
  message("semver check skipped: run \"npm ci\" in ${CMAKE_CURRENT_LIST_DIR}")
  return()
endif()

file(REMOVE "${PAIRS_FILE}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "VELLORAN_VERSION_PAIRS=${PAIRS_FILE}"
          "${TEST_BINARY}" "--gtest_filter=${TEST_FILTER}" --gtest_brief=1
  RESULT_VARIABLE tests_result)
if(NOT tests_result EQUAL 0 OR NOT EXISTS "${PAIRS_FILE}")
  message(FATAL_ERROR "the test that writes the version pairs failed")
endif()
execute_process(
  COMMAND "${NODE_PROGRAM}" "${CMAKE_CURRENT_LIST_DIR}/checkVersionOrder.mjs" "${PAIRS_FILE}"
  RESULT_VARIABLE order_result)
if(NOT order_result EQUAL 0)
  message(FATAL_ERROR "semver did not order the pairs as compareVersions did")
endif()
