#include "strands/rotateBetween.h"

namespace velloran {

Vec3f rotateBetween(const Vec3f& a, const Vec3f& b, const Vec3f& v) {
    const float c = dot(a, b);
    // Two float steps below 1: closer than that the axis is noise.
    if (c > 0.99999988f)
        return v;
    if (c < -0.999999f)
        return -v;
    const Vec3f k = cross(a, b);
    return v * c + cross(k, v) + k * (dot(k, v) / (1.0f + c));
}

} // namespace velloran
