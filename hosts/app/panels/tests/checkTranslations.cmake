# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/panels> -DTS_FILE=<out.ts> -P <this file>
# Runs lupdate over the panel library's sources (not its tests) and checks the catalogue it
# writes: the context velloran::app::ParamPanel holding the texts the panel shows.
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
translation_catalogue(catalogue)
string(REGEX MATCHALL "<name>[^<]*</name>" contexts "${catalogue}")
# The other panels of the library have contexts of their own, each a class of velloran::app.
list(FIND contexts "<name>velloran::app::ParamPanel</name>" found)
string(REGEX REPLACE "<name>velloran::app::[A-Za-z]+</name>;?" "" strangers "${contexts}")
if(found EQUAL -1 OR NOT strangers STREQUAL "")
  message(FATAL_ERROR "expected velloran::app::ParamPanel among panel contexts, found: ${contexts}")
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
message(STATUS "${messageCount} texts in the panels' catalogue")
