#pragma once

#include "cards/CardMapBytes.h"
#include "cards/CardMaps.h"

namespace velloran {

// The 8-bit maps of float maps with every channel at full length: toUnorm8 of coverage, depth,
// ao, 0.5 + 0.5 x of the tangent, the four attributes, the sRGB colour, and iridescence only
// when the maps have it. Thickness, clumpId and normal are dropped.
CardMapBytes makeCardMapBytes(const CardMaps& maps);

} // namespace velloran
