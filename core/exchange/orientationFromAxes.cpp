/*
 * Takes the lengths of three axes as the scale and converts the matrix of the divided axes to a
 * quaternion. The axes are expected to be perpendicular and right-handed, as other sets do not
 * describe a pure rotation.
 */
#include "exchange/orientationFromAxes.h"

#include <cmath>

namespace velloran {
namespace {

float axisLength(const Vec3f& axis) {
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // The comparison is false for zero and for NaN alike, so the divisions by this length never
    // divide by zero.
    return length > 0.0f ? length : 1.0f;
}

Vec3f divided(const Vec3f& v, float s) { return {v.x / s, v.y / s, v.z / s}; }

} // namespace

OrientationScale orientationFromAxes(const Vec3f& x, const Vec3f& y, const Vec3f& z) {
    OrientationScale result;
    result.scale = {axisLength(x), axisLength(y), axisLength(z)};
    const Vec3f a = divided(x, result.scale.x);
    const Vec3f b = divided(y, result.scale.y);
    const Vec3f c = divided(z, result.scale.z);
    // The branch on the largest diagonal term keeps the division away from zero.
    const float trace = a.x + b.y + c.z;
    float w, qx, qy, qz;
    if (trace > 0.0f) {
        // Here s is 1 / (4w): the identity has trace 3, so s = 0.25 and w = 1.
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        w = 0.25f / s;
        qx = (b.z - c.y) * s;
        qy = (c.x - a.z) * s;
        qz = (a.y - b.x) * s;
    } else if (a.x > b.y && a.x > c.z) {
        // In this and the next two branches s is four times the largest component. A half turn
        // about x has the diagonal 1, -1, -1, so s = 4, qx = 1 and w = 0.
        const float s = 2.0f * std::sqrt(1.0f + a.x - b.y - c.z);
        w = (b.z - c.y) / s;
        qx = s / 4.0f;
        qy = (a.y + b.x) / s;
        qz = (a.z + c.x) / s;
    } else if (b.y > c.z) {
        const float s = 2.0f * std::sqrt(1.0f + b.y - a.x - c.z);
        w = (c.x - a.z) / s;
        qx = (a.y + b.x) / s;
        qy = s / 4.0f;
        qz = (b.z + c.y) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + c.z - a.x - b.y);
        w = (a.y - b.x) / s;
        qx = (a.z + c.x) / s;
        qy = (b.z + c.y) / s;
        qz = s / 4.0f;
    }
    result.orientation = {w, qx, qy, qz};
    return result;
}

} // namespace velloran
