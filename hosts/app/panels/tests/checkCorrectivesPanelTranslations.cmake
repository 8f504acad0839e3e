# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/panels> -DTS_FILE=<out.ts> -P <this file>
# The Correctives panel's texts in its class's context, the counted ones as numerus forms.
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
translation_catalogue(catalogue)
translation_context(part "${catalogue}" "velloran::app::CorrectivesPanel")

set(expected
  "Correctives"
  "Layer"
  "Weight"
  "Frames"
  "New layer"
  "Fix this frame"
  "Remove"
  "Sculpt into"
  "Clear Edits"
  "Base groom (the guides)"
  "Node: %1"
  "all frames"
  "frame %1 ± %2"
  "Strokes edit the guides."
  "Strokes sculpt the groom as shown at frame %1 into layer '%2'."
  "Cannot %1: %2"
  "Cannot clear %1's edits: %2")
translation_expect_texts("${part}" expected)
# The Sculpt node's sentence holds a ';', which would split a list: a check of its own.
set(nodeSentence "Strokes shape the guides node %1 hands on; they are kept in the node and follow the guides when what feeds it changes.")
string(FIND "${part}" "<source>${nodeSentence}</source>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "text missing from the context: ${nodeSentence}")
endif()

# Counts agree with their number: the nouns come in pairs.
set(counted "%1 with offsets" "guide" "guides" "key" "keys" "Node: %1 (%2 sculpted)")
translation_expect_texts("${part}" counted)
message(STATUS "the Correctives panel's texts are in velloran::app::CorrectivesPanel")
