/*
 * Builds, applies and blends rotations held as unit quaternions. Results that could drift from
 * unit length pass through normalized, which rotate depends on, as its formula holds for unit
 * input only.
 */
#include "simulation/Quat.h"

#include <algorithm>
#include <cmath>

namespace velloran {

Quat normalized(const Quat& q) {
    const float len = std::sqrt(dot(q, q));
    if (!(len > 0.0f))
        return {};
    return {q.w / len, q.x / len, q.y / len, q.z / len};
}

// Two cross products replace the full product q v conj(q). A quarter turn about z, with w = z =
// 0.7071, takes (1, 0, 0) to t = (0, 1.414, 0) and then to (0, 1, 0).
Vec3f rotate(const Quat& q, const Vec3f& v) {
    const Vec3f u{q.x, q.y, q.z};
    const Vec3f t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

Quat quatFromAxes(const Vec3f& x, const Vec3f& y, const Vec3f& z) {
    const float m00 = x.x;
    const float m11 = y.y;
    const float m22 = z.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is well away from zero, since the others are
    // divided by it. The 1e-12 floors keep rounding from putting a negative number under the root.
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = {s / 4.0f, (y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s};
    } else if (m11 < m00 && m00 > m22) {
        const float s = 2.0f * std::sqrt(std::max(1.0f + m00 - m11 - m22, 1e-12f));
        q = {(y.z - z.y) / s, s / 4.0f, (x.y + y.x) / s, (x.z + z.x) / s};
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(std::max(1.0f + m11 - m00 - m22, 1e-12f));
        q = {(z.x - x.z) / s, (x.y + y.x) / s, s / 4.0f, (y.z + z.y) / s};
    } else {
        const float s = 2.0f * std::sqrt(std::max(1.0f + m22 - m00 - m11, 1e-12f));
        q = {(x.y - y.x) / s, (x.z + z.x) / s, (y.z + z.y) / s, s / 4.0f};
    }
    return normalized(q);
}

Quat slerp(const Quat& a, Quat b, float t) {
    float d = dot(a, b);
    // q and -q are the same rotation, so flipping b picks the shorter arc.
    if (d < 0.0f) {
        b = {-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    // Nearly equal inputs would make sinTheta, a divisor below, almost zero.
    if (d > 0.9995f)
        return normalized({a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                           a.z + (b.z - a.z) * t});
    const float theta = std::acos(std::min(d, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return normalized(
        {a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb});
}

} // namespace velloran
