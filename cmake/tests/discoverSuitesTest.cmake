# discoverSuites.cmake over the listing of a stand-in binary: plain suites get one entry each,
# cases of Gl suites an entry each on the display or none, every case one of its own when asked,
# suites that wait for the focus whole on a display of their own where xvfb-run is given,
# parameters' comments are dropped and a suite without cases gets no entry.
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
check(skip "${plain};${typed}" "DrawGl;EmptySuite;LABELS" -D GL_SUITES=skip)
check(gpu "PlainSuite.First;PlainSuite.Second;Sizes/Typed/0.Grows;LABELS gpu"
      "[==[PlainSuite]==];QT_QPA_PLATFORM" -D ALL_GPU=ON)
set(focus "add_test([==[PlainSuite]==] [==[/usr/bin/xvfb-run]==] -a [==[${binary}]==] [==[--gtest_filter=PlainSuite.*-*FromEnvironment*]==])")
check(focus "${focus};RESOURCE_LOCK own_display;${typed};${gl_case}"
      "PlainSuite.First;[==[BackEnds/DrawGl]==]" -D GL_SUITES=display
      -D "FOCUS_SUITES=PlainSuite|Other" -D XVFB_RUN=/usr/bin/xvfb-run)
check(focus_without_xvfb "${plain}" "xvfb-run;RESOURCE_LOCK" -D FOCUS_SUITES=PlainSuite)
check(per_case "PlainSuite.First;PlainSuite.Second;Sizes/Typed/0.Grows;SKIPPED"
      "[==[PlainSuite]==];LABELS;GetParam" -D PER_CASE=ON)

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
