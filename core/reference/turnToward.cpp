/*
 * Rotates a about the normal of the plane both directions span, by Rodrigues' formula.
 */
#include "reference/turnToward.h"

#include <algorithm>
#include <cmath>

namespace velloran {

Vec3f turnToward(const Vec3f& a, const Vec3f& b, float maxAngle) {
    // Rounding can take the dot product of unit vectors past 1, where acos gives NaN.
    const float c = std::clamp(dot(a, b), -1.0f, 1.0f);
    if (maxAngle >= std::acos(c))
        return b;
    Vec3f k = cross(a, b);
    if (length(k) < 1e-8f)
        return a;
    k = normalized(k);
    const Vec3f turned = a * std::cos(maxAngle) + cross(k, a) * std::sin(maxAngle) +
                         k * (dot(k, a) * (1.0f - std::cos(maxAngle)));
    return normalized(turned);
}

} // namespace velloran
