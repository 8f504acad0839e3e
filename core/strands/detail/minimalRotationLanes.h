#pragma once

#include "strands/MinimalRotation.h"
#include "strands/detail/Vec3x4.h"

namespace velloran::detail {

// One MinimalRotation applied to four vectors at once, in the operation order of
// MinimalRotation::apply, so every lane gives the bits of the scalar call.
struct MinimalRotationLanes {
    int32_t kind;
    Vec3x4 axis;
    Float4 cosAngle;
    Float4 invOnePlusCos;

    explicit MinimalRotationLanes(const MinimalRotation& r)
        : kind(r.kind), axis(broadcast(r.axis)), cosAngle(broadcast(r.cosAngle)),
          invOnePlusCos(broadcast(r.invOnePlusCos)) {}

    Vec3x4 applyGeneral(const Vec3x4& v) const {
        return v * cosAngle + cross(axis, v) + axis * (dot(axis, v) * invOnePlusCos);
    }

    Vec3x4 apply(const Vec3x4& v) const {
        switch (kind) {
        case MinimalRotation::HalfTurn:
            return axis * (broadcast(2.0f) * dot(axis, v)) - v;
        case MinimalRotation::General:
            return applyGeneral(v);
        default:
            return v;
        }
    }
};

} // namespace velloran::detail
