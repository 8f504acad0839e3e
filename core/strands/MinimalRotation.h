#pragma once

#include "strands/StrandFrames.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

// The rotation of least angle taking the unit direction `from` onto the unit direction `to`,
// prepared once and applied to many vectors. Nothing is normalised or checked.
struct MinimalRotation {
    enum Kind : int32_t { Identity = 0, HalfTurn = 1, General = 2 };

    int32_t kind = Identity;
    // The unit axis of a half turn; from x to (length the sine of the angle) otherwise.
    Vec3f axis;
    float cosAngle = 1.0f;
    float invOnePlusCos = 1.0f;

    MinimalRotation() = default;
    MinimalRotation(const Vec3f& from, const Vec3f& to) {
        const float d = dot(from, to);
        if (d > 0.999999f)
            return;
        if (d < -0.999999f) {
            kind = HalfTurn;
            axis = anyPerpendicular(from);
            return;
        }
        kind = General;
        axis = cross(from, to);
        cosAngle = d;
        invOnePlusCos = 1.0f / (d + 1.0f);
    }

    // The turned vector. The operation order here is the one the four-lane blending repeats,
    // so both give the same bits.
    Vec3f apply(const Vec3f& v) const {
        switch (kind) {
        case HalfTurn:
            return axis * (2.0f * dot(axis, v)) - v;
        case General:
            return v * cosAngle + cross(axis, v) + axis * (dot(axis, v) * invOnePlusCos);
        default:
            return v;
        }
    }
};

} // namespace velloran
