#pragma once

#include "strands/Vec3f.h"

#include <cmath>

namespace velloran::app::detail {

// The double-precision vector of the environment and table builders, whose sums and cone
// tests would lose the small per-pixel weights in float.
struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

constexpr Vec3d operator+(const Vec3d& a, const Vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3d operator-(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3d operator*(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3d cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector, or (0, 0, 0) when the length is not above 0.
inline Vec3d normalized(const Vec3d& a) {
    const double len = std::sqrt(dot(a, a));
    return len > 0.0 ? Vec3d{a.x / len, a.y / len, a.z / len} : Vec3d{};
}
constexpr Vec3d widened(const Vec3f& a) { return {a.x, a.y, a.z}; }
constexpr Vec3f narrowed(const Vec3d& a) {
    return {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)};
}

} // namespace velloran::app::detail
