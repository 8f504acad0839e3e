#pragma once

#include "expression/CurveKey.h"
#include "strands/Vec3f.h"

#include <span>

namespace velloran {

// The curve through the keys (sorted by position, tangents prepared) at t: the first key's
// value before the first position (and for a NaN t), the last key's from the last position on,
// else the segment from the key at or before t, drawn by that key's interpolation. (0, 0, 0)
// without keys.
Vec3f evaluateCurve(std::span<const CurveKey> keys, float t);

} // namespace velloran
