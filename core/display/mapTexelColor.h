#pragma once

#include "strands/Vec3f.h"

#include <array>

namespace velloran {

struct ScalpMapView;

// The colour a painted map shows for one texel (or point) of 4 values: with 4 channels and a
// one-letter channel, grey from value 1 for "g", 2 for "b", 3 for "a" and 0 for any other
// letter; otherwise the first three values.
Vec3f mapTexelColor(const ScalpMapView& view, const std::array<float, 4>& texel);

} // namespace velloran
