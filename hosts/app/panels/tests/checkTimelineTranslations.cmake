# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/panels> -DTS_FILE=<out.ts> -P <this file>
# The timeline's and the Cards panel's texts in their classes' contexts; node and preset names
# stay as they are.
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
translation_catalogue(catalogue)

translation_context(timeline "${catalogue}" "velloran::app::Timeline")
set(timelineTexts
  "To the first frame" "Play (the clock skips frames the groom cannot keep up with)" "Pause"
  "To the last frame" "Drag or click to scrub" "The first frame of the range" "–"
  "The last frame of the range" "%1 fps" "Loop" "Past the last frame, around to the first"
  "Follow"
  "Follow the scalp: the groom evaluated on the rest pose and carried by the scalp (fast playback of a deforming scalp)"
  "Simulate"
  "Simulate the range: every frame into the cache (the emerald strip)@ scrubbing back reads it"
  "Bake"
  "Simulate and write the frames beside the groom (the blue strip): what renders and farms read once the groom is saved"
  "Clear" "Drop the simulated frames and the bakes: the next frame shown simulates again"
  "Cancel" "Stop the simulation (Esc): the frames made so far stay in the cache" "%1/%2")

translation_context(cards "${catalogue}" "velloran::app::CardsPanel")
set(cardsTexts
  "Cards" "The Cards node the panel edits" "Add Cards node"
  "A Cards node between the groom and its output: the cards are made from every strand"
  "Strands" "What the viewport shows: the strands, or the cards made from them" "Maps"
  "The cards with their baked maps (after a bake), else flat in the color of the strands they stand for"
  "LOD" "Hero" "Mid" "Low" "Custom"
  "Hero: 6 cards x 2 layers a clump with flyaway cards@ Mid: 2 cards a clump@ Low: one flat card a clump (the settings below follow)"
  "Cards per clump" "Each clump's strands split into this many cards" "Layers"
  "Depth layers per clump: inner and outer shells of cards" "Width scale"
  "Card width, times its strands' spread" "Segments" "Quads along each card" "Variations"
  "Textures the cards share (0: every card its own)" "Max cards"
  "The card budget (0: no limit): neighbouring clumps merge to keep within it@ lower LODs use fewer"
  "Atlas" "%1 px" "The atlas resolution the bake takes (the node's atlasSize)" "Bake maps"
  "Bake the cards' maps (depth, coverage, tangent, attribute, color, occlusion) as TGA files beside the groom, in Unreal's hair card layout@ the viewport shows them on the cards"
  "node's" "%1" "The bake's resolution (the node's atlasSize by default)"
  "The baked atlas: the color map with the coverage as alpha" "Cancel" "Cannot set %1: %2"
  "Baking maps... %1%" "No groom open"
  "Hair cards for game engines are made by a Cards node: add one to the graph."
  "Baked %1 px: %2" "Not baked yet: the cards draw flat until Bake maps"
  "%1 %2 · %3 %4 · %5 %6" "card" "cards" "triangle" "triangles" "texture" "textures"
  "  ·  the cards changed since the bake")

# A list item cannot hold ';': the texts above write it as '@'.
string(ASCII 59 semicolon)
foreach(context timeline cards)
  set(missing "")
  foreach(text IN LISTS ${context}Texts)
    string(REPLACE "@" "${semicolon}" text "${text}")
    translation_source(source "${text}")
    string(FIND "${${context}}" "${source}" at)
    if(at EQUAL -1)
      list(APPEND missing "${text}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "texts missing from the ${context} context: ${missing}")
  endif()
endforeach()

set(untranslated "hero" "mid" "low" "A" "B")
translation_expect_untranslated("${catalogue}" untranslated)
message(STATUS "the timeline's and the Cards panel's texts are in their classes' contexts")
