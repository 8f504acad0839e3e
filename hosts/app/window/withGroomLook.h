#pragma once

#include "app/lookdev/LookSettings.h"

namespace velloran {
struct HairLook;
}

namespace velloran::app {

// The look panel's material with the groom's own look over it, unless the material uses its
// own colour values (pigment source 2): the look's specular, roughness and tilt, its
// iridescence, and the groom's RGB in place of melanin when the strands carry colours.
HairMaterial withGroomLook(HairMaterial material, const HairLook& look);

} // namespace velloran::app
