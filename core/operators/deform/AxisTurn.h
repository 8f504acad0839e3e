#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// rotateAboutAxis with its cosine and sine taken once, for turning many vectors by one angle:
// the same formula, so the same bits.
struct AxisTurn {
    Vec3f axis;
    float c = 1.0f;
    float s = 0.0f;

    AxisTurn() = default;
    AxisTurn(const Vec3f& unitAxis, float angle);

    Vec3f apply(const Vec3f& v) const {
        return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1.0f - c));
    }
};

} // namespace velloran
