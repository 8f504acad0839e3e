# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/overlay> -DTS_FILE=<out.ts> -P <this file>
# Runs lupdate over the overlay library's sources (not its tests) and checks the catalogue it
# writes: the contexts of the look card, the brush rail, the brush bar and the overlay host,
# holding the texts each shows (the host's readouts, cards and prompts included).
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
translation_catalogue(catalogue)
string(REGEX MATCHALL "<name>[^<]*</name>" contexts "${catalogue}")
set(expected_contexts
  "<name>velloran::app::BrushBar</name>" "<name>velloran::app::BrushRail</name>"
  "<name>velloran::app::LookCard</name>" "<name>velloran::app::OverlayHost</name>")
if(NOT contexts STREQUAL expected_contexts)
  message(FATAL_ERROR "expected the contexts ${expected_contexts}, found: ${contexts}")
endif()

# A text in the context of the class that shows it: the context's block holds its source.
function(expect_in_context context text)
  string(FIND "${catalogue}" "<name>velloran::app::${context}</name>" start)
  string(SUBSTRING "${catalogue}" ${start} -1 rest)
  string(FIND "${rest}" "</context>" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  string(FIND "${block}" "<source>${text}</source>" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "'${text}' is not in the context ${context}")
  endif()
endfunction()
foreach(text IN ITEMS "Select guides (S): click or box; Shift toggles, Ctrl deselects")
  expect_in_context(BrushRail "${text}")
endforeach()
foreach(text IN ITEMS "Radius" "Strength" "Brush" "World X" "Topology" "Every brush setting"
                      "Pen pressure scales the strength")
  expect_in_context(BrushBar "${text}")
endforeach()
foreach(text IN ITEMS "No groom open" "Groom" "Export" "Render" "Frame all" "Maps" "Select"
                      "Graph Editor" "Menu: files, edit, view, tools"
                      "strands" " ms" "per dab" "per evaluation" "Refining" "Interactive"
                      "Next: shape the stubble with guides" "Pick Place" "Presets" "Got it" "Cancel"
                      "Open groom" "New groom on mesh" "Start from a preset" "Recent"
                      "Drop a .groom, .obj or .abc file on the window, or")
  expect_in_context(OverlayHost "${text}")
endforeach()
# The node count takes the language's plural forms.
string(FIND "${catalogue}" [[<message numerus="yes">
        <source>%n nodes</source>]] at)
if(at EQUAL -1)
  message(FATAL_ERROR "'%n nodes' is not a numerus message")
endif()

set(expected
  "Material"
  "Lighting"
  "Render"
  "More settings"
  "Fewer settings"
  "Natural"
  "Picked color"
  "Melanin (groom)"
  "Melanin (viewport)"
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
                      [[The groom&apos;s %1 node, saved with it: the render uses these]])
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
message(STATUS "${messageCount} texts in the overlay's four contexts")
