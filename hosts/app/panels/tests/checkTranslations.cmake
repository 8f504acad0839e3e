# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/panels> -DTS_FILE=<out.ts> -P <this file>
# Runs lupdate over the panel library's sources (not its tests) and checks the catalogue it
# writes: one context, velloran::app::ParamPanel, holding the texts the panel shows.
if(NOT LUPDATE)
  message(FATAL_ERROR "lupdate not found: scripts/setup installs Debian's qt6-l10n-tools")
endif()
file(GLOB sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/detail/*.h")
file(REMOVE "${TS_FILE}")
execute_process(
  COMMAND "${LUPDATE}" -silent -no-obsolete -locations none -I "${SOURCE_DIR}/../.." ${sources}
          -ts "${TS_FILE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS "${TS_FILE}")
  message(FATAL_ERROR "lupdate failed (${result}):\n${output}${errors}")
endif()
# lupdate warns of a tr() it cannot place in a class (it then guesses a context).
if("${output}${errors}" MATCHES "[Ww]arning|unknown namespace")
  message(FATAL_ERROR "lupdate warned:\n${output}${errors}")
endif()

file(READ "${TS_FILE}" catalogue)
string(REGEX MATCHALL "<name>[^<]*</name>" contexts "${catalogue}")
list(LENGTH contexts count)
if(NOT count EQUAL 1 OR NOT contexts STREQUAL "<name>velloran::app::ParamPanel</name>")
  message(FATAL_ERROR "expected the one context velloran::app::ParamPanel, found: ${contexts}")
endif()

set(expected
  "No node"
  "No node selected: click one in the list or the graph"
  "Upgrade"
  "Presets"
  "Bypass"
  "Evaluate: Always"
  "Evaluate: Viewport Only"
  "Evaluate: Render Only"
  "%1: %2 settings"
  "← set by %1"
  "Paint"
  "Curve port"
  "Map port"
  "fed by %1"
  "Writes"
  "Reads"
  "none (no attribute)"
  "%1 (from %2)"
  "%1 from %2"
  "⚠ overwrites %1"
  "ⓘ no node upstream writes %1: none applies"
  "ⓘ no node upstream writes %1: this node ignores it"
  "Expose as Input")
set(missing "")
foreach(text IN LISTS expected)
  string(FIND "${catalogue}" "<source>${text}</source>" at)
  if(at EQUAL -1)
    list(APPEND missing "${text}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "texts missing from the catalogue: ${missing}")
endif()
string(REGEX MATCHALL "<message>" messages "${catalogue}")
list(LENGTH messages messageCount)
message(STATUS "${messageCount} texts, all in velloran::app::ParamPanel")
