#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// A rotation as a unit quaternion stored (w, x, y, z); the default is the identity.
struct Quat {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

constexpr bool operator==(const Quat& a, const Quat& b) {
    return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
}

// The Hamilton product, a on the left: b first, then a.
constexpr Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

constexpr Quat conj(const Quat& q) { return {q.w, -q.x, -q.y, -q.z}; }

constexpr float dot(const Quat& a, const Quat& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// The unit quaternion of q's direction; the identity for a zero (or NaN-length) quaternion.
Quat normalized(const Quat& q);

// v turned by the unit quaternion q.
Vec3f rotate(const Quat& q, const Vec3f& v);

// The rotation whose matrix has the columns x, y, z (an orthonormal right-handed frame),
// normalised.
Quat quatFromAxes(const Vec3f& x, const Vec3f& y, const Vec3f& z);

// The spherical blend from a to b at t along the shorter arc; a normalised linear blend when
// the two are within about 1.8 degrees.
Quat slerp(const Quat& a, Quat b, float t);

} // namespace velloran
