#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace velloran {

// An orthonormal frame at a polyline point; binormal = tangent x normal.
struct StrandFrame {
    Vec3f tangent{0.0f, 0.0f, 1.0f};
    Vec3f normal{1.0f, 0.0f, 0.0f};
    Vec3f binormal{0.0f, 1.0f, 0.0f};
};

// A unit vector perpendicular to v: v crossed with the axis of its smallest component (x before
// y before z on ties), normalised; the zero vector for the zero vector.
inline Vec3f anyPerpendicular(const Vec3f& v) {
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    Vec3f axis{0.0f, 0.0f, 1.0f};
    if (ax <= ay && ax <= az)
        axis = {1.0f, 0.0f, 0.0f};
    else if (ay <= az)
        axis = {0.0f, 1.0f, 0.0f};
    return normalized(cross(v, axis));
}

// v turned about the unit axis by `angle` radians (Rodrigues): v cos a + (axis x v) sin a +
// axis (axis . v)(1 - cos a), with the sine and cosine taken in double and rounded to float.
Vec3f rotateAboutAxis(const Vec3f& v, const Vec3f& axis, float angle);

// The unit tangent at point i: forward, backward or central difference; the zero vector for a
// zero difference. Requires count >= 2 and i < count.
Vec3f tangentAt(const Vec3f* points, std::size_t count, std::size_t i);

// The frame at point 0 with the normal taken from `up` made perpendicular to the tangent (or
// anyPerpendicular of the tangent when up is nearly parallel). Requires count >= 2.
StrandFrame firstStrandFrame(const Vec3f* points, std::size_t count, const Vec3f& up);

// Rotation-minimising frames (double reflection) of the polyline, one per point, starting from
// the reference direction `up`. Repeated points copy the previous frame. Never fails.
std::vector<StrandFrame> strandFrames(const Vec3f* points, std::size_t count, const Vec3f& up);

// strandFrames into the caller's vector, resized to count and overwritten (capacity is kept).
void computeStrandFrames(const Vec3f* points, std::size_t count, const Vec3f& up,
                         std::vector<StrandFrame>& frames);

// The frames of four polylines of `count` points each, computed four lanes at once; equal to
// four computeStrandFrames calls up to rounding. Each frames[k] must hold count frames.
void computeStrandFramesX4(const std::array<const Vec3f*, 4>& points, std::size_t count,
                           const std::array<Vec3f, 4>& ups,
                           const std::array<StrandFrame*, 4>& frames);

// v turned by the minimal rotation taking the unit direction `from` to the unit direction `to`.
Vec3f transportDirection(const Vec3f& v, const Vec3f& from, const Vec3f& to);

// The columns (images of the x, y and z axes) of the rotation that takes `from` to `to`
// minimally and then turns by `angle` radians about `to`.
std::array<Vec3f, 3> rotationFrame(const Vec3f& from, const Vec3f& to, float angle);

} // namespace velloran
