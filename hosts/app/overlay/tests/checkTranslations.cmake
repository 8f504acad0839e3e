# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/overlay> -DTS_FILE=<out.ts> -P <this file>
# Runs lupdate over the overlay library's sources (not its tests) and checks the catalogue it
# writes: one context, velloran::app::LookCard, holding the texts the card shows.
if(NOT LUPDATE)
  message(FATAL_ERROR "lupdate not found: scripts/setup installs Debian's qt6-l10n-tools")
endif()
file(GLOB sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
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
if(NOT count EQUAL 1 OR NOT contexts STREQUAL "<name>velloran::app::LookCard</name>")
  message(FATAL_ERROR "expected the one context velloran::app::LookCard, found: ${contexts}")
endif()

set(expected
  "Material"
  "Lighting"
  "Render"
  "More settings"
  "Fewer settings"
  "Natural"
  "Picked color"
  "Melanin"
  "Tip color"
  "Saturation random"
  "No HairColor node in the graph: viewport only"
  "Groom RGB channels"
  "Viewport override"
  "viewport only"
  "Shift (degrees)"
  "Transmission tint"
  "Surfaces"
  "Default (metal/roughness)"
  "Subsurface scattering"
  "Screen space"
  "Mean free path G (cm)"
  "Lid occlusion"
  "All settings (texture files)..."
  "Exposure (EV)"
  "Light %1"
  "Shadows (deep opacity map)"
  "Tone map"
  "Ambient occlusion"
  "Refine samples"
  "Interactive quality")
set(missing "")
foreach(text IN LISTS expected)
  string(FIND "${catalogue}" "<source>${text}</source>" at)
  if(at EQUAL -1)
    list(APPEND missing "${text}")
  endif()
endforeach()
# Apart: the apostrophe's entity holds a semicolon, a list separator.
foreach(text IN ITEMS [[The groom&apos;s own pigment (its HairColor node)]]
                      [[The groom&apos;s %1 node, saved with it]])
  string(FIND "${catalogue}" "<source>${text}</source>" at)
  if(at EQUAL -1)
    string(APPEND missing ";${text}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "texts missing from the catalogue: ${missing}")
endif()
string(REGEX MATCHALL "<message>" messages "${catalogue}")
list(LENGTH messages messageCount)
message(STATUS "${messageCount} texts, all in velloran::app::LookCard")
