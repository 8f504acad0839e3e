# Helpers every area's CMakeLists.txt uses, so warnings, include paths and test registration
# are the same everywhere.

set(VELLORAN_CORE_DIR "${PROJECT_SOURCE_DIR}/core")
set(VELLORAN_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/../shared/fixtures" CACHE PATH
    "Folder of files written by other implementations of our formats")

# Warnings apply to our own targets only, never to the dependencies' headers.
function(velloran_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# velloran_add_library(<name> SOURCES ... [DEPENDS ...])
# A static library of one core area; DEPENDS names the libraries below it, so the
# dependency direction is visible here and a cycle fails to link.
function(velloran_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${VELLORAN_CORE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  velloran_warnings(${name})
endfunction()

# velloran_add_tests(<name> SOURCES ... LIBS ... [ENV_TESTS <suite.test> <VAR=value;...> ...])
# One GoogleTest binary per area. Test suites whose names end in "FromEnvironment" read
# variables that a process reads once: they are left out of discovery and each gets its own
# ctest entry through velloran_add_env_test.
function(velloran_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  velloran_test_settings(${name})
  gtest_discover_tests(${name} TEST_FILTER "-*FromEnvironment*" DISCOVERY_TIMEOUT 60)
endfunction()

# velloran_add_test_objects(<name> SOURCES ... LIBS ...)
# Tests and their fixtures compiled once for several test binaries of an area: each binary
# links <name> (its tests are then discovered with the binary's own) and defines what the
# objects leave to it.
function(velloran_add_test_objects name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
  velloran_test_settings(${name})
endfunction()

# The fixtures folder and the warnings, the same for every test target.
function(velloran_test_settings target)
  target_compile_definitions(${target} PRIVATE
      VELLORAN_FIXTURES_DIR="${VELLORAN_FIXTURES_DIR}")
  velloran_warnings(${target})
endfunction()

# velloran_add_env_test(<test binary> <ctest name> <gtest filter> <VAR=value>...)
function(velloran_add_env_test binary test_name filter)
  add_test(NAME ${test_name} COMMAND ${binary} --gtest_filter=${filter})
  set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${ARGN}")
endfunction()

# velloran_add_benchmark(<name> SOURCES ... LIBS ...)
function(velloran_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  velloran_warnings(${name})
endfunction()
