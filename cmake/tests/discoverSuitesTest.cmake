# discoverSuites.cmake over the listing of a stand-in binary: plain suites get one entry each,
# cases of Gl suites an entry each on the display or none, every case one of its own when asked,
# suites that wait for the focus whole on a display of their own where xvfb-run is given,
# parameters' comments are dropped, a suite without cases gets no entry, the entries get the
# scratch folder given as their TMPDIR; the entries pass, skip and fail as their suites do.
# -D SCRIPT=<discoverSuites.cmake> -D WORK=<folder of this test's own>

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(binary "${WORK}/fake_tests")
file(WRITE "${binary}" [=[#!/bin/sh
cat <<'LISTING'
Running main() from gmock_main.cc
PlainSuite.
  First
  Second
EmptySuite.
BackEnds/DrawGl.
  MatchesItsGolden/OpenGL  # GetParam() = "OpenGL"
  MatchesItsGolden/Vulkan  # GetParam() = "Vulkan"
Sizes/Typed/0.  # TypeParam = int
  Grows
LISTING
]=])
file(CHMOD "${binary}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(failures "")
# Runs the script with the mode's arguments and checks every expected line is written and every
# unexpected text is not.
function(check mode expected unexpected)
  set(out "${WORK}/${mode}.cmake")
  execute_process(COMMAND "${CMAKE_COMMAND}" -D "BINARY=${binary}" -D "WORKING_DIR=${WORK}"
                          -D "OUT=${out}" -D "EXCLUDE=*FromEnvironment*" ${ARGN}
                          -P "${SCRIPT}" RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    string(APPEND failures "${mode}: the script failed: ${error}\n")
  else()
    file(READ "${out}" written)
    foreach(line IN LISTS expected)
      string(FIND "${written}" "${line}" at)
      if(at EQUAL -1)
        string(APPEND failures "${mode}: missing ${line}\n")
      endif()
    endforeach()
    foreach(text IN LISTS unexpected)
      string(FIND "${written}" "${text}" at)
      if(NOT at EQUAL -1)
        string(APPEND failures "${mode}: should not write ${text}\n")
      endif()
    endforeach()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(plain "add_test([==[PlainSuite]==] [==[${binary}]==] [==[--gtest_filter=PlainSuite.*-*FromEnvironment*]==])")
set(typed "add_test([==[Sizes/Typed/0]==] [==[${binary}]==] [==[--gtest_filter=Sizes/Typed/0.*-*FromEnvironment*]==])")
set(gl_case "add_test([==[BackEnds/DrawGl.MatchesItsGolden/Vulkan]==] [==[${binary}]==] [==[--gtest_filter=BackEnds/DrawGl.MatchesItsGolden/Vulkan-*FromEnvironment*]==])")

check(display "${plain};${typed};${gl_case};ENVIRONMENT QT_QPA_PLATFORM=xcb LABELS gpu"
      "EmptySuite;PlainSuite.First;GetParam;[==[BackEnds/DrawGl]==]" -D GL_SUITES=display)
check(skip "${plain};${typed}" "DrawGl;EmptySuite;LABELS;TMPDIR" -D GL_SUITES=skip)
check(scratch "ENVIRONMENT_MODIFICATION [==[TMPDIR=set:${WORK}/scratch]==]" "" -D GL_SUITES=display
      -D "SCRATCH=${WORK}/scratch")
check(gpu "PlainSuite.First;PlainSuite.Second;Sizes/Typed/0.Grows;LABELS gpu"
      "[==[PlainSuite]==];QT_QPA_PLATFORM" -D ALL_GPU=ON)
set(focus "add_test([==[PlainSuite]==] [==[/usr/bin/xvfb-run]==] -a [==[${binary}]==] [==[--gtest_filter=PlainSuite.*-*FromEnvironment*]==])")
check(focus "${focus};RESOURCE_LOCK own_display;${typed};${gl_case}"
      "PlainSuite.First;[==[BackEnds/DrawGl]==]" -D GL_SUITES=display
      -D "FOCUS_SUITES=PlainSuite|Other" -D XVFB_RUN=/usr/bin/xvfb-run)
check(focus_without_xvfb "${plain}" "xvfb-run;RESOURCE_LOCK" -D FOCUS_SUITES=PlainSuite)
check(per_case "PlainSuite.First;PlainSuite.Second;Sizes/Typed/0.Grows;SKIPPED"
      "[==[PlainSuite]==];LABELS;GetParam" -D PER_CASE=ON)

# The entries as ctest runs them: a suite passes, reads as skipped when every case skipped, and
# fails when a case failed, also when nothing passed and when others were skipped.
set(runner "${WORK}/outcome_tests")
file(WRITE "${runner}" [=[#!/bin/sh
if [ "$1" = "--gtest_list_tests" ]; then
  printf 'Passes.\n  Only\nSkips.\n  Only\nFails.\n  Only\nSkipsAndFails.\n  One\n  Two\n'
  exit 0
fi
case "$1" in
  *=Passes.*) printf '[  PASSED  ] 1 test.\n'; exit 0 ;;
  *=Skips.*) printf '[  PASSED  ] 0 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Skips.Only\n'; exit 0 ;;
  *=Fails.*) printf '[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test, listed below:\n[  FAILED  ] Fails.Only\n\n 1 FAILED TEST\n'; exit 1 ;;
  *) printf '[  PASSED  ] 0 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] SkipsAndFails.One\n[  FAILED  ] 1 test, listed below:\n[  FAILED  ] SkipsAndFails.Two\n\n 1 FAILED TEST\n'; exit 1 ;;
esac
]=])
file(CHMOD "${runner}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${CMAKE_COMMAND}" -D "BINARY=${runner}" -D "WORKING_DIR=${WORK}"
                        -D "OUT=${WORK}/outcomes.cmake" -D "EXCLUDE=*FromEnvironment*"
                        -P "${SCRIPT}" RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  string(APPEND failures "outcomes: the script failed: ${error}\n")
else()
  file(WRITE "${WORK}/CTestTestfile.cmake" "include([==[${WORK}/outcomes.cmake]==])\n")
  get_filename_component(tools "${CMAKE_COMMAND}" DIRECTORY)
  execute_process(COMMAND "${tools}/ctest" --test-dir "${WORK}" WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE ran ERROR_VARIABLE ran)
  foreach(expected "Passes [.]+ +Passed" "Skips [.]+[*]+Skipped" "Fails [.]+[*]+Failed"
                   "SkipsAndFails [.]+[*]+Failed")
    if(NOT ran MATCHES "${expected}")
      string(APPEND failures "outcomes: no line like '${expected}' in:\n${ran}\n")
    endif()
  endforeach()
endif()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
