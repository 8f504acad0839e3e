# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/panels> -DTS_FILE=<out.ts> -P <this file>
# Runs lupdate over the panel library's sources and checks that every text the Brush and Guide
# groups panels show lands in its class's context, the selection count with plural forms.
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
translation_catalogue(catalogue)

# The <context> element of that class, or a failure.
function(context_of class out)
  string(FIND "${catalogue}" "<name>${class}</name>" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "no context ${class} in the catalogue")
  endif()
  string(SUBSTRING "${catalogue}" ${start} -1 rest)
  string(FIND "${rest}" "</context>" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

# Fails naming every text of the list that the context lacks.
function(expect_texts class)
  context_of("${class}" block)
  set(missing "")
  foreach(text IN LISTS ARGN)
    string(REPLACE "'" "&apos;" escaped "${text}")
    string(FIND "${block}" "<source>${escaped}</source>" at)
    if(at EQUAL -1)
      list(APPEND missing "${text}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "texts missing from ${class}: ${missing}")
  endif()
  string(REGEX MATCHALL "<message" messages "${block}")
  list(LENGTH messages count)
  message(STATUS "${count} texts in ${class}")
endfunction()

expect_texts(velloran::app::BrushPanel
  "Brush" "Targets" "Place, Draw, Paint" "(by level)"
  "Radius" "%1 px" "The brush circle in pixels (middle-drag sets it too)"
  "Strength"
  "Comb: the fraction of the drag\; others: the effect per stamp (Shift+middle-drag sets it too)"
  "Pen pressure" "A pen's pressure scales the strength"
  "Off" "World X" "World Y" "World Z" "Topology"
  " (World X, Y, Z: across the plane where that coordinate is the center)"
  "Symmetry center" "Level" "every level"
  "The hierarchy level brushed (0 primaries\; Shift+click a guide solos it and picks its level)"
  "Group" "Brush only this guide group instead of a level"
  "Selected only" "Brush the selected guides alone" "Propagate" "Also edit locked descendants"
  "Collide" "Keep edited guides out of the scalp" "Sculpt density"
  "The fraction of the strands shown while a stroke is live (the release shows them all)"
  "Guides" "The shaping brushes act on guides" "Parts" "... and on part lines"
  "Flow" "... and on flow arrows" "Erase guides" "Erase parts" "Erase flow"
  "Length" "New guides' length (standing, or without neighbors to match)" "Segments"
  "Spacing" "Place many: no new root closer than this to another of the group"
  "Match neighbors"
  "New guides interpolate the nearest guides' shape instead of standing straight"
  "Unfreeze All"
  "Clear the freeze mask: every guide can be brushed again (Shift+click off a guide with a brush does the same)"
  "Attribute" "Paint: the per-guide attribute painted" "Value" "Paint: the value painted toward"
  "Pointwise" "Paint a per-point layer along the guide instead of one value per guide"
  "Part name" "Part: the new part's name (made unique)"
  "Flow: arrows along the stroke, or a sink of this kind where clicked"
  "Cannot unfreeze: %1")

expect_texts(velloran::app::GuidesPanel
  "Group" "Guides" "The guide groups: untick to hide one, double-click to rename"
  "No guides selected" "%1 selected" "guide" "guides"
  "Add group" "A new root group (primary guides)"
  "Add child group" "A new group under the current one (its guides follow the parent's)"
  "Remove group" "Removes the current group, its sub-groups and their guides"
  "Select group" "Selects the current group's guides"
  "Generate children"
  "Children for every guide of the current group, inside their tubes, into a child group"
  "x " "Children per parent guide"
  "Delete selected guides"
  "Removes the selected guides with their descendants (Delete in the viewport)"
  "Mirror group +X → -X"
  "Copies the current root group's guides on the +X side over the -X side (their descendants too)"
  "Sync symmetry"
  "Makes the whole groom symmetric across x = 0 from the +X side: every root group, children with their parents"
  "Promote group"
  "Moves the current group one level up: its guides follow their grandparents (primaries at the root)"
  "Resample"
  "The selected (else every) guide resampled along its smooth curve to this many segments"
  " seg" "Parts and flow"
  "The parts the Part brush drew (a Part node parts the hair along them)"
  "Remove part" "Clear parts" "No flow" "%1, %2" "arrow" "arrows" "sink" "sinks" "Clear flow"
  "Removes every flow arrow and sink the Flow brush laid"
  "Cannot add a group: %1" "Cannot remove the group: %1" "Cannot rename the group: %1"
  "Cannot generate children: %1" "Cannot mirror the group: %1" "Cannot sync the symmetry: %1"
  "Cannot promote the group: %1" "Cannot resample the guides: %1"
  "Cannot delete the guides: %1" "Cannot remove the part: %1" "Cannot clear the parts: %1"
  "Cannot clear the flow: %1")

