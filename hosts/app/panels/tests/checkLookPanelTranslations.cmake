# cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<hosts/app/panels> -DTS_FILE=<out.ts> -P <this file>
# The Look panel's texts in its class's context; the preset names and the degree sign stay as
# they are.
include("${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/translationCatalogue.cmake")
translation_catalogue(catalogue)
translation_context(part "${catalogue}" "velloran::app::LookPanel")

set(expected
  "Hair material (aiStandardHair)" "Surfaces (scalp, props, eyes)" "Lighting"
  "Preset" "Pigment" "Groom melanin channels" "Groom RGB channels" "This material"
  "Where the pigment comes from: the groom's melanin and melaninRedness channels (as the Arnold translator reads them), its colorR/G/B channels as Arnold's base color, or the values below"
  "Rendered with the groom's pigment and roughness: its HairColor node, on the Look card, saved with the groom. The (viewport) values below count only with Pigment: This material."
  "Rendered with the groom's colour channels and its HairColor roughness, saved with the groom. The (viewport) values below count only with Pigment: This material."
  "Rendered with the (viewport) values below: the viewport's alone, not saved with the groom."
  "Melanin (viewport)" "Melanin redness (viewport)" "Melanin randomize" "Base color R" "Base color G" "Base color B"
  "Roughness (viewport)" "Roughness azimuthal" "IOR" "Shift (degrees)" "Specular (R)" "Specular 2 (TRT)"
  "Transmission (TT)" "Diffuse" "Multiple scattering" "Width scale" "Shadow density"
  "Surface"
  "The surface edited below: the scalp, then the props and eyes in the order they were loaded"
  "Kind" "Default (metal/roughness)" "Skin" "Eye" " R" " G" " B" "Base color" "Roughness" "Metallic"
  "Specular (F0 scale)" "Occlusion" "Normal strength" "Detail scale" "Detail strength"
  "Specular map gain" "Cavity" "Scatter radius" "Scatter strength" "Roughness 2"
  "Lobe 2 weight" "Transmission" "Iris color" "Sclera color" "Iris radius" "Pupil radius"
  "Limbal width" "Cornea IOR" "Iris detail" "Veins" "Lid occlusion" "Tear line" "Wetness"
  "Albedo map" "Normal map" "Roughness map" "Metallic map" "Occlusion map" "Specular map"
  "image file (none)"
  "Quality" "Interactive" "Refine when idle"
  "Refine: once nothing moves, the viewport keeps accumulating jittered frames (anti-aliasing, exact strand transparency, every environment light, softer shadows) until the image converges"
  "Light %1" "On" "Azimuth" "Azimuth around the vertical, degrees" "Elevation"
  "Elevation above the horizon, degrees" "Intensity" "shadows"
  "Casts a deep opacity map: hair-on-hair shadows, the scalp in them"
  "Environment" "None" "Studio" "Sky" "Overcast" "Sunset" "Environment intensity"
  "Environment rotation" "Exposure (EV)" "Tone map" "ACES" "AgX" "Background" "Solid color"
  "Gradient" "Background intensity" "Shadow softness" "Ambient occlusion")
translation_expect_texts("${part}" expected)

set(untranslated "groom" "brown" "studio" "sunset" "skin dark" "eye blue" "°")
translation_expect_untranslated("${catalogue}" untranslated)
message(STATUS "the Look panel's texts are in velloran::app::LookPanel")
