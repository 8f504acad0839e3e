# Run after a test binary is linked: writes the binary's ctest entries, one per GoogleTest suite
# running the suite's cases in one process. A process per case cost more than most cases do
# (loading the libraries, and under AddressSanitizer its checks at start and exit). Cases that
# draw through Mesa (labelled gpu) keep an entry each: each takes seconds, and one long suite of
# them would hold the end of the run alone; they are started first.
#
# -D BINARY=<test binary> -D WORKING_DIR=<folder> -D OUT=<ctest file> -D EXCLUDE=<gtest patterns>
# -D GL_SUITES=<skip|display>: suites ending in "Gl" left out, or run on the display (xcb) and
#    labelled gpu; not given, they are as the others
# -D ALL_GPU=<ON|OFF>: every suite labelled gpu
# -D PER_CASE=<ON|OFF>: an entry per case for every suite (ThreadSanitizer's few, long cases)
# -D FOCUS_SUITES=<name|name...> -D XVFB_RUN=<xvfb-run>: suites whose windows wait for the
#    keyboard focus, which another test's new window on the shared display takes; each runs whole
#    on a virtual display of its own, one such display at a time
# -D SCRATCH=<folder>: every entry's TMPDIR

execute_process(COMMAND "${BINARY}" --gtest_list_tests "--gtest_filter=-${EXCLUDE}"
                WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${BINARY} failed (${result}):\n${listing}")
endif()

# add_test and its properties for <name> running the cases <filter> matches ([launcher]: the
# command the binary runs under).
function(append_entry name filter properties)
  string(JOIN " " properties ${properties})
  set(command "[==[${BINARY}]==]")
  if(ARGC GREATER 3)
    set(command "[==[${ARGV3}]==] -a ${command}")
  endif()
  string(APPEND script
         "add_test([==[${name}]==] ${command} [==[--gtest_filter=${filter}-${EXCLUDE}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(focus_pattern "")
if(FOCUS_SUITES AND XVFB_RUN)
  set(focus_pattern "^(${FOCUS_SUITES})$")
endif()
# A suite of which nothing passed reads as skipped only when every case after the summary's
# "0 tests" is listed skipped: a failure listed there (which gtest prints after the skipped
# ones) must fail the entry, as ctest's skip expression wins over the exit status.
set(all_skipped "[==[\\[  PASSED  \\] 0 tests\\.[^[]*(\\[  SKIPPED \\][^[]*)+$]==]")
set(script "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ].*\\.( *#.*)?$")
    string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
    set(written OFF)
    continue()
  endif()
  if(NOT line MATCHES "^  [^ ]" OR NOT suite)
    continue()
  endif()
  set(gpu ${ALL_GPU})
  set(properties WORKING_DIRECTORY "[==[${WORKING_DIR}]==]")
  if(SCRATCH)
    list(APPEND properties ENVIRONMENT_MODIFICATION "[==[TMPDIR=set:${SCRATCH}]==]")
  endif()
  if(GL_SUITES AND suite MATCHES "Gl$")
    if(GL_SUITES STREQUAL "skip")
      continue()
    endif()
    set(gpu ON)
    list(APPEND properties ENVIRONMENT QT_QPA_PLATFORM=xcb)
  endif()
  if(focus_pattern AND suite MATCHES "${focus_pattern}")
    if(NOT written)
      set(written ON)
      if(gpu)
        list(APPEND properties LABELS gpu COST 100)
      endif()
      list(APPEND properties RESOURCE_LOCK own_display SKIP_REGULAR_EXPRESSION "${all_skipped}")
      append_entry("${suite}" "${suite}.*" "${properties}" "${XVFB_RUN}")
    endif()
  elseif(gpu OR PER_CASE)
    string(REGEX REPLACE " +#.*" "" case "${line}")
    string(STRIP "${case}" case)
    if(gpu)
      list(APPEND properties LABELS gpu COST 100)
    endif()
    list(APPEND properties SKIP_REGULAR_EXPRESSION "[==[\\[  SKIPPED \\]]==]")
    append_entry("${suite}.${case}" "${suite}.${case}" "${properties}")
  elseif(NOT written)
    # Written at its first case, so that a suite whose cases were all left out has no entry.
    set(written ON)
    list(APPEND properties SKIP_REGULAR_EXPRESSION "${all_skipped}")
    append_entry("${suite}" "${suite}.*" "${properties}")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
