/*
 * Provides a plain three-float vector with component-wise arithmetic, dot and cross products,
 * length and normalisation. The binary +, - and scaling by * take one operand by value and reuse
 * the compound assignments.
 */
#pragma once

#include <cmath>

namespace velloran {

// The point type of strands, meshes and guides: three floats, value-initialised to zero.
struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3f& operator+=(const Vec3f& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3f& operator-=(const Vec3f& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3f& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};

constexpr Vec3f operator+(Vec3f a, const Vec3f& b) { return a += b; }
constexpr Vec3f operator-(Vec3f a, const Vec3f& b) { return a -= b; }
constexpr Vec3f operator-(const Vec3f& a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3f operator*(Vec3f a, float s) { return a *= s; }
constexpr Vec3f operator*(float s, Vec3f a) { return a *= s; }
// Divides each component rather than multiplying by 1 / s, which could round differently. A zero s
// gives infinities or NaN.
constexpr Vec3f operator/(const Vec3f& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
// Exact comparison without tolerance: -0 equals 0, and a vector holding a NaN is not equal even to
// itself.
constexpr bool operator==(const Vec3f& a, const Vec3f& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

constexpr float dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, as swapping the operands flips the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0,
// 1).
constexpr Vec3f cross(const Vec3f& a, const Vec3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const Vec3f& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
constexpr float lengthSquared(const Vec3f& a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

// The vector divided by its length when that length is above 0; (0, 0, 0) otherwise, NaN
// lengths included.
inline Vec3f normalized(const Vec3f& a) {
    const float len = length(a);
    // Written as "above 0" so that a NaN length fails the test too and takes the zero return.
    if (len > 0.0f)
        return a / len;
    return {};
}

} // namespace velloran
