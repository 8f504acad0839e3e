#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// How the segment from a key to the next is drawn.
enum CurveInterpolation : std::int32_t {
    CurveNone = 0,
    CurveLinear = 1,
    CurveSmooth = 2,
    CurveSpline = 3,
    CurveMonotoneSpline = 4,
};

// One key of an inline curve; a number curve keeps its value in all three components.
struct CurveKey {
    float position = 0.0f;
    Vec3f value;
    std::int32_t interpolation = CurveNone;
    // Slope per unit of position, per component.
    Vec3f tangent;
};

} // namespace velloran
