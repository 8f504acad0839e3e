# Helpers every area's CMakeLists.txt uses, so warnings, include paths and test registration
# are the same everywhere.

set(VELLORAN_CORE_DIR "${PROJECT_SOURCE_DIR}/core")
set(VELLORAN_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/../shared/fixtures" CACHE PATH
    "Folder of files written by other implementations of our formats")

# Sources compiled in batches of this many per compiler run: most files are small and would
# otherwise each parse the same heavy headers again. Moderate, so that touching one file
# recompiles few others.
set(VELLORAN_BATCH_SIZE 8 CACHE STRING "Source files per batched compiler run")
# Test code, and the libraries of the sanitizer builds, are compiled in larger batches: they are
# rarely in the edit loop, and test code compiles about 16 % cheaper in batches of 16 than of 8.
# The core's targets only, for now.
set(VELLORAN_LARGE_BATCH_SIZE 16 CACHE STRING
    "Source files per batched compiler run of tests, and of libraries under the sanitizers")

# Warnings apply to our own targets only, never to the dependencies' headers.
function(velloran_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# velloran_batch(<target> [batch size])
# The target's C++ sources are compiled in batches: generated files that include their sources
# by paths relative to themselves (CMake's own unity files name absolute paths, so that the
# compiler cache missed every batch of a checkout in another folder). The batches are made once
# the directory is read, so that sources added to the target later join them. Sources with
# SKIP_UNITY_BUILD_INCLUSION, or with compile settings of their own, are compiled alone.
function(velloran_batch target)
  set(size ${VELLORAN_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  # A deferred call reads its arguments when it runs: pass them as they are now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL velloran_write_batches ${target} ${size})")
endfunction()

function(velloran_write_batches target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
  set(batched "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    set(own_settings OFF)
    foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS
                             COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_settings ON)
      endif()
    endforeach()
    if(NOT own_settings)
      list(APPEND batched "${source}")
    endif()
  endforeach()
  set(batch_files "")
  set(remaining ${batched})
  list(LENGTH remaining count)
  while(count GREATER 0)
    list(SUBLIST remaining 0 ${size} chunk)
    if(count GREATER size)
      list(SUBLIST remaining ${size} -1 remaining)
    else()
      set(remaining "")
    endif()
    list(LENGTH remaining count)
    set(content "/* generated: velloran_batch */\n")
    foreach(source IN LISTS chunk)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${batch_dir}")
      string(APPEND content "#include \"${source}\"\n")
    endforeach()
    list(LENGTH batch_files batch)
    file(CONFIGURE OUTPUT "${batch_dir}/batch_${batch}.cpp" CONTENT "${content}" @ONLY)
    list(APPEND batch_files "${batch_dir}/batch_${batch}.cpp")
  endwhile()
  if(batch_files)
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target}
                                PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batch_files})
  endif()
endfunction()

# The batch size of a target that takes large batches, defined in the directory being read: the
# application's targets, made by the same helpers, keep the usual size for now.
function(velloran_large_batch_size out_size)
  set(size ${VELLORAN_LARGE_BATCH_SIZE})
  cmake_path(IS_PREFIX VELLORAN_CORE_DIR "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE in_core)
  if(NOT in_core)
    set(size ${VELLORAN_BATCH_SIZE})
  endif()
  set(${out_size} ${size} PARENT_SCOPE)
endfunction()

# The tests' own code is checked, not timed: at -Og the largest part of the tree compiles nearly
# as fast as unoptimised and makes half the code, and it takes the libraries' precompiled
# header, which the compiler refuses in unoptimised code.
set(VELLORAN_TEST_CODE_OPTIONS -Og)
# AddressSanitizer's guards around the tests' own globals (their names and literals, not the
# libraries' data) were half of that tree's size and a relocation each at every test's start.
# UndefinedBehaviorSanitizer checks the libraries; in the tests' own code its checks made two
# fifths of the compile time.
if(VELLORAN_SANITIZER STREQUAL "asan")
  list(APPEND VELLORAN_TEST_CODE_OPTIONS --param=asan-globals=0 -fno-sanitize=undefined)
endif()

# Precompiled headers shared by every target of a tree: the standard headers and nlohmann-json.
# Tests and benchmarks are compiled as position-independent code, as the libraries are, so that
# they reuse the libraries' header (the compiler takes it at other optimisation levels): one
# such header is over 100 MB, and GoogleTest's or Google Benchmark's own header parses once a
# batch.
set(VELLORAN_STD_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <filesystem>
    <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span> <string>
    <string_view> <thread> <unordered_map> <utility> <variant> <vector>
    <nlohmann/json.hpp>)

# velloran_add_pch(<owner> HEADERS ... LIBS ...)
function(velloran_add_pch owner)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${owner} OBJECT "${VELLORAN_CMAKE_DIR}/pch.cpp")
  target_link_libraries(${owner} PRIVATE nlohmann_json::nlohmann_json ${ARG_LIBS})
  target_precompile_headers(${owner} PRIVATE ${VELLORAN_STD_HEADERS} ${ARG_HEADERS})
  velloran_warnings(${owner})
endfunction()
set(VELLORAN_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

velloran_add_pch(velloran_library_pch)

# Warnings, batching and the shared precompiled header of a library of ours (or that of
# [pch owner]).
function(velloran_library_settings target)
  set(pch_owner velloran_library_pch)
  if(ARGC GREATER 1)
    set(pch_owner ${ARGV1})
  endif()
  set(batch_size ${VELLORAN_BATCH_SIZE})
  # The edit loop builds release libraries; the sanitizer builds make them whole.
  if(VELLORAN_SANITIZER)
    velloran_large_batch_size(batch_size)
  endif()
  velloran_warnings(${target})
  velloran_batch(${target} ${batch_size})
  target_precompile_headers(${target} REUSE_FROM ${pch_owner})
endfunction()

# The same for a program, or an object library of one, with the header of <pch owner>
# ([batch size]: other than the usual one). CMake would compile an executable's sources with
# -fPIE, which the shared header was not made with; the linker keeps the program's own default.
function(velloran_program_settings target pch_owner)
  velloran_warnings(${target})
  velloran_batch(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE -fPIC)
  target_precompile_headers(${target} REUSE_FROM ${pch_owner})
endfunction()

# velloran_path_definitions(FILES <source>... DEFINITIONS <NAME="path">...)
# Definitions that hold absolute paths (a folder of the checkout or of the build tree), given to
# the sources that read them only: in a checkout in another folder the compiler cache then
# misses those sources, which compile on their own, and not every batch of their target.
function(velloran_path_definitions)
  cmake_parse_arguments(ARG "" "" "FILES;DEFINITIONS" ${ARGN})
  set_property(SOURCE ${ARG_FILES} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
endfunction()

# velloran_add_library(<name> SOURCES ... [DEPENDS ...] [PCH <owner>])
# The library of one core area; DEPENDS names the libraries below it, so the dependency
# direction is visible here. A shared library, so that the sixty-odd test and benchmark programs
# load one copy of it instead of each carrying all of it (the program links the same objects
# into itself: velloran_link_objects). It must name every library it uses: an undefined symbol,
# and so a cycle, fails its link.
function(velloran_add_library name)
  cmake_parse_arguments(ARG "" "PCH" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VELLORAN_LIBRARIES ${name})
  # No <name>_EXPORTS macro: nothing reads it, and the objects stay those the program links.
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  # The sanitizer builds make only what their test binaries link.
  if(VELLORAN_SANITIZER)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PUBLIC "${VELLORAN_CORE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  # Calls inside a library bind to its own functions, as in a static link: no PLT on hot paths.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
  velloran_library_settings(${name} ${ARG_PCH})
endfunction()

# velloran_link_objects(<program> <library>...)
# Links the objects of the libraries, and of every library of ours they link, into <program>
# itself, with their outside dependencies: the program needs none of our shared libraries beside
# it. The libraries' objects are all taken, as the shared libraries hold them all (the Qt
# resources' initialisers among them).
function(velloran_link_objects program)
  get_property(ours GLOBAL PROPERTY VELLORAN_LIBRARIES)
  set(pending ${ARGN})
  set(linked "")
  set(outside "")
  while(pending)
    list(POP_FRONT pending library)
    if(library IN_LIST linked OR library IN_LIST outside OR library MATCHES "^::@")
      continue()
    endif()
    set(own OFF)
    if(library IN_LIST ours)
      set(own ON)
    elseif(TARGET ${library})
      get_target_property(type ${library} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY" AND library MATCHES "^velloran_")
        set(own ON)
      endif()
    endif()
    if(NOT own)
      list(APPEND outside ${library})
      continue()
    endif()
    list(APPEND linked ${library})
    get_target_property(dependencies ${library} LINK_LIBRARIES)
    if(dependencies)
      list(APPEND pending ${dependencies})
    endif()
    target_sources(${program} PRIVATE $<TARGET_OBJECTS:${library}>)
    target_include_directories(${program} PRIVATE
        $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${program} PRIVATE
        $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
  endwhile()
  target_link_libraries(${program} PRIVATE ${outside})
endfunction()

# Qt's compile flags (the large-file macros) differ from those the shared precompiled header was
# made with, so the application's targets share one of their own, made on the first use, once
# hosts/ has found Qt.
set(VELLORAN_APP_PCH_HEADERS <QByteArray> <QColor> <QFile> <QString> <QStringList>)
function(velloran_app_pch)
  if(TARGET velloran_app_library_pch)
    return()
  endif()
  velloran_add_pch(velloran_app_library_pch HEADERS ${VELLORAN_APP_PCH_HEADERS} LIBS Qt6::Gui)
endfunction()

# velloran_add_app_library(<name> SOURCES ... [DEPENDS ...])
# A library of the application: as a core area's, with its headers included as "app/..." from
# hosts/ and moc run over its sources.
function(velloran_add_app_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  velloran_app_pch()
  velloran_add_library(${name} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS}
                       PCH velloran_app_library_pch)
  target_include_directories(${name} PUBLIC "${VELLORAN_HOSTS_DIR}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# velloran_test_executable(<name> <has tests var> <source>...)
# The test binary, of the sources the sanitizer build keeps; left out of the build where that
# keeps no test.
function(velloran_test_executable name out_has_tests)
  velloran_sanitizer_sources(sources has_tests ${ARGN})
  if(has_tests)
    add_executable(${name} ${sources})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
  endif()
  set(${out_has_tests} ${has_tests} PARENT_SCOPE)
endfunction()

find_program(VELLORAN_XVFB_RUN xvfb-run)

# velloran_discover_suites(<binary> [GL_SUITES skip|display] [ALL_GPU] [FOCUS_SUITES <suite>...])
# The ctest entries of a built test binary, one per suite (discoverSuites.cmake), but for the
# suites velloran_add_env_test runs. Under ThreadSanitizer an entry per case: its cases are few
# and some take a minute, which one process per suite would run one after another. FOCUS_SUITES
# wait for the keyboard focus: each runs on a virtual display of its own where xvfb-run is found.
function(velloran_discover_suites name)
  cmake_parse_arguments(ARG "ALL_GPU" "GL_SUITES" "FOCUS_SUITES" ${ARGN})
  list(JOIN ARG_FOCUS_SUITES "|" focus_suites)
  set(per_case OFF)
  if(VELLORAN_SANITIZER STREQUAL "tsan")
    set(per_case ON)
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}" -D "BINARY=$<TARGET_FILE:${name}>"
            -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "OUT=${ctest_file}"
            -D "EXCLUDE=*FromEnvironment*" -D "GL_SUITES=${ARG_GL_SUITES}"
            -D "ALL_GPU=${ARG_ALL_GPU}" -D "PER_CASE=${per_case}"
            -D "FOCUS_SUITES=${focus_suites}" -D "XVFB_RUN=${VELLORAN_XVFB_RUN}"
            -D "SCRATCH=${VELLORAN_TEST_SCRATCH}"
            -P "${VELLORAN_CMAKE_DIR}/discoverSuites.cmake"
    VERBATIM)
  # A changed script relinks the binary, and so writes its entries again.
  set_property(TARGET ${name} APPEND PROPERTY
               LINK_DEPENDS "${VELLORAN_CMAKE_DIR}/discoverSuites.cmake")
  # Read by ctest once the binary has been built; absent before.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(WRITE "${include_file}"
       "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

function(velloran_discover_tests name has_tests)
  if(has_tests)
    velloran_discover_suites(${name})
  endif()
endfunction()

# velloran_add_tests(<name> SOURCES ... LIBS ... [ENV_TESTS <suite.test> <VAR=value;...> ...])
# One GoogleTest binary per area. Test suites whose names end in "FromEnvironment" read
# variables that a process reads once: they are left out of discovery and each gets its own
# ctest entry through velloran_add_env_test.
function(velloran_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  velloran_test_executable(${name} has_tests ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velloran_testing GTest::gtest GTest::gmock
                        GTest::gtest_main)
  velloran_test_settings(${name})
  velloran_discover_tests(${name} ${has_tests})
endfunction()

# The ctest entries of an application test binary. Cases of suites ending in "Gl" make GL
# contexts: they run on the display (Xvfb under ./test) through the platform their environment
# names, the others on the binary's own. Those, and every case of a GPU binary, draw through
# Mesa: labelled gpu, and run only where VELLORAN_GPU_TESTS holds.
function(velloran_discover_app_tests name has_tests gpu)
  if(NOT has_tests)
    return()
  endif()
  if(gpu)
    velloran_discover_suites(${name} ALL_GPU ${ARGN})
  elseif(VELLORAN_GPU_TESTS)
    velloran_discover_suites(${name} GL_SUITES display ${ARGN})
  else()
    velloran_discover_suites(${name} GL_SUITES skip ${ARGN})
  endif()
endfunction()

# velloran_add_app_tests(<name> SOURCES ... LIBS ... [PLATFORM xcb] [GPU] [FOCUS_SUITES ...])
# A test binary of the application, on velloran_app_testmain: its QApplication runs on Qt's
# offscreen platform (no display, no GL context), or with PLATFORM xcb on the display, where it
# fails without one; suites ending in "Gl" run on the display whatever the binary's platform.
# GPU: every case draws through Mesa (see velloran_discover_app_tests). FOCUS_SUITES: suites on
# the display that wait for the keyboard focus (see velloran_discover_suites).
function(velloran_add_app_tests name)
  cmake_parse_arguments(ARG "GPU" "PLATFORM" "SOURCES;LIBS;FOCUS_SUITES" ${ARGN})
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  elseif(NOT ARG_PLATFORM STREQUAL "xcb")
    message(FATAL_ERROR "velloran_add_app_tests: PLATFORM must be xcb or left out")
  endif()
  velloran_app_pch()
  velloran_test_executable(${name} has_tests ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velloran_app_testmain velloran_testing
                        Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE VELLORAN_APP_TEST_PLATFORM="${ARG_PLATFORM}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  velloran_test_settings(${name} velloran_app_library_pch)
  set(focus "")
  if(ARG_FOCUS_SUITES)
    set(focus FOCUS_SUITES ${ARG_FOCUS_SUITES})
  endif()
  velloran_discover_app_tests(${name} ${has_tests} "${ARG_GPU}" ${focus})
endfunction()

# velloran_sanitizer_sources(<sources var> <has tests var> <source>...)
# ThreadSanitizer runs only the Concurrent… suites, so its build compiles only the test files
# that hold one, with the files that hold no tests (fixtures); a build without the GPU tests
# leaves out the files that hold only suites ending in "Gl". A binary left without tests is not
# built. Elsewhere every source is kept.
function(velloran_sanitizer_sources out_sources out_has_tests)
  if(NOT VELLORAN_SANITIZER STREQUAL "tsan" AND VELLORAN_GPU_TESTS)
    set(${out_sources} ${ARGN} PARENT_SCOPE)
    set(${out_has_tests} ON PARENT_SCOPE)
    return()
  endif()
  set(kept "")
  set(has_tests OFF)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    # A new suite must reach this build without a manual reconfigure.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(STRINGS "${path}" suites REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    if(NOT suites)
      list(APPEND kept "${source}")
    elseif(VELLORAN_SANITIZER STREQUAL "tsan")
      if(suites MATCHES "\\( *Concurrent")
        list(APPEND kept "${source}")
        set(has_tests ON)
      endif()
    else()
      list(FILTER suites EXCLUDE REGEX "\\( *[A-Za-z0-9_]+Gl *,")
      if(suites)
        list(APPEND kept "${source}")
        set(has_tests ON)
      endif()
    endif()
  endforeach()
  set(${out_sources} ${kept} PARENT_SCOPE)
  set(${out_has_tests} ${has_tests} PARENT_SCOPE)
endfunction()

# velloran_add_test_objects(<name> SOURCES ... LIBS ...)
# Tests and their fixtures compiled once for several test binaries of an area: each binary
# links <name> (its tests are then discovered with the binary's own) and defines what the
# objects leave to it.
function(velloran_add_test_objects name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  velloran_sanitizer_sources(sources has_tests ${ARG_SOURCES})
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} velloran_testing GTest::gtest GTest::gmock)
  velloran_test_settings(${name})
endfunction()

# The warnings and large batches, the same for every test target ([pch owner]: other than the
# libraries' shared header).
function(velloran_test_settings target)
  set(pch_owner velloran_library_pch)
  if(ARGC GREATER 1)
    set(pch_owner ${ARGV1})
  endif()
  target_compile_options(${target} PRIVATE ${VELLORAN_TEST_CODE_OPTIONS})
  velloran_large_batch_size(batch_size)
  velloran_program_settings(${target} ${pch_owner} ${batch_size})
  # Every suite runs in a process of its own: as a position-independent executable, each would
  # first apply millions of relocations (the sanitizers' check data), a fifth of a second per
  # process under AddressSanitizer. ThreadSanitizer's few test processes keep the default.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND NOT VELLORAN_SANITIZER STREQUAL "tsan")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# velloran_add_env_test(<test binary> <ctest name> <gtest filter> <VAR=value>...)
function(velloran_add_env_test binary test_name filter)
  add_test(NAME ${test_name} COMMAND ${binary} --gtest_filter=${filter})
  set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${ARGN}"
                      ENVIRONMENT_MODIFICATION "TMPDIR=set:${VELLORAN_TEST_SCRATCH}")
endfunction()

# velloran_add_benchmark(<name> SOURCES ... LIBS ...)
# The program of one area. A program of several benchmark files (*_bench.cpp) compiles its
# sources one per compiler run, not in batches: each file holds its cases with helpers of its
# own, whose names (kStrands, threadArgs, scalp) the area's other files reuse in their anonymous
# namespaces.
function(velloran_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set(case_files ${ARG_SOURCES})
  list(FILTER case_files INCLUDE REGEX "_bench\\.cpp$")
  list(LENGTH case_files case_file_count)
  if(case_file_count GREATER 1)
    velloran_program_settings(${name} velloran_library_pch 1)
  else()
    velloran_program_settings(${name} velloran_library_pch)
  endif()
endfunction()
