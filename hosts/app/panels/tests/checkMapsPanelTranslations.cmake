# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/panels> -DTS_FILE=<out.ts> -P <this file>
# The Maps panel's texts in its class's context; map and channel names and the list item
# pattern stay as they are.
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
translation_catalogue(catalogue)
translation_context(part "${catalogue}" "velloran::app::MapsPanel")

set(expected
  "Maps"
  "new name"
  "Rename"
  "Remove"
  "Show on scalp"
  "vertex map"
  "texture map"
  "guide layer"
  ", color"
  "New map"
  "For"
  "Setting"
  "Name"
  "Kind"
  "Nothing yet (a blank map)"
  "Setting: %1"
  "Add a %1 node first"
  "Other setting..."
  "Vertex map (per scalp vertex)"
  "Texture map (an image at the UVs)"
  "Guide layer (per guide)"
  "color (r g b a)"
  "Fill"
  "Resolution"
  "Create"
  "Paint"
  "Map"
  "New..."
  "Value"
  "Color"
  "Paint this map"
  "Painting writes the image %1 at once, at every stroke, undo and redo: discarding the groom's changes leaves the image as painted"
  "Pick a map to paint")
translation_expect_texts("${part}" expected)

set(untranslated "%1   %2%3" "rgb" "r" "g" "b" "a" "density" "tint" "clump")
translation_expect_untranslated("${catalogue}" untranslated)
message(STATUS "the Maps panel's texts are in velloran::app::MapsPanel")
