# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/tools> -DTS_FILE=<out.ts> -P <this file>
# Runs lupdate over the reference window's sources and checks that its texts, the ones its
# photo view draws included, are in the window's context, the counted ones with both nouns.
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
if(NOT LUPDATE)
  message(FATAL_ERROR "lupdate not found: scripts/setup installs Debian's qt6-l10n-tools")
endif()
file(GLOB sources "${SOURCE_DIR}/ReferenceWindow.*" "${SOURCE_DIR}/referenceWindow*.cpp"
     "${SOURCE_DIR}/PhotoView.*")
file(REMOVE "${TS_FILE}")
execute_process(
  COMMAND "${LUPDATE}" -silent -no-obsolete -locations none -I "${SOURCE_DIR}/../.." ${sources}
          -ts "${TS_FILE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS "${TS_FILE}" OR "${output}${errors}" MATCHES "[Ww]arning")
  message(FATAL_ERROR "lupdate failed (${result}):\n${output}${errors}")
endif()
file(READ "${TS_FILE}" catalogue)
string(REGEX MATCHALL "<name>[^<]*</name>" contexts "${catalogue}")
if(NOT contexts STREQUAL "<name>velloran::app::ReferenceWindow</name>")
  message(FATAL_ERROR "texts outside the reference window's context: ${contexts}")
endif()
translation_context(part "${catalogue}" "velloran::app::ReferenceWindow")
set(reference_texts
  "Guides from Photos" "Import Photo..." "Remove" "Landmarks" "Flow" "Hair" "Backdrop" "Fit"
  "Frame" "Undo" "Redo" "Close" "LANDMARKS" "FLOW AND MASK" "GENERATE" "Keep focal length"
  "Mesh over photo" "Outline" "Wireframe" "Off" "Opacity" "Clear Arrows" "Clear Touch-ups"
  "Mask tint" "Flow field" "Brush" "Symmetry" "Auto" "World X" "Topology" "Guide count"
  "Max length" "Generate" "No landmarks" "Undo (Ctrl+Z)" "Undo %1 (Ctrl+Z)" " (solved)"
  " (kept)" "No photo yet: Import Photo... above." "Mesh: (no groom open)"
  "Mesh: the groom's scalp" "The groom has no scalp" "Open a groom first"
  "Cannot import the photo: %1" "Mask preview: %1"
  "Cannot grow the guides: %1" "Cannot add the guides: %1" "No groom open" "Import a photo"
  "Line a photo up first: 4 landmark pairs" "Import a photo (Import Photo... above)"
  "%1 imported: click a feature on the photo, then the same feature on the mesh (4 pairs line the camera up)."
  "Images (*.png *.jpg *.jpeg *.tga *.bmp *.psd *.gif *.hdr *.pic *.pnm *.ppm *.pgm)"
  "Some photos could not be read: %1"
  "The annotations of %1 could not be read and are kept unchanged: %2"
  "The stored reference photos could not be read and are kept unchanged")
translation_expect_texts("${part}" reference_texts)
# The counts take a noun that agrees with them (app::countText): both nouns are translated.
set(reference_counted "photo" "photos" "flow arrow" "flow arrows" "mask touch-up" "mask touch-ups"
            "pair" "pairs" " %1 in red to fix first." "%1, %2.")
translation_expect_texts("${part}" reference_counted)
# Texts holding a semicolon, which a CMake list would split.
function(expect_source source)
  string(FIND "${part}" "${source}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the context: ${source}")
  endif()
endfunction()
expect_source([[<source>%1; camera lined up: %2 px error, %3 mm%4.%5</source>]])
expect_source([[<source>%1 guides in fromReference (symmetry: %2; %3 roots had no hair over them, %4 were not seen).</source>]])
