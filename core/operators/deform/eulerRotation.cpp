#include "operators/deform/eulerRotation.h"

#include "strands/StrandFrames.h"

namespace velloran {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

Vec3f turned(Vec3f v, const Vec3f& angles, const Vec3f& x, const Vec3f& y, const Vec3f& z) {
    if (angles.x != 0.0f)
        v = rotateAboutAxis(v, x, angles.x * kRadiansPerDegree);
    if (angles.y != 0.0f)
        v = rotateAboutAxis(v, y, angles.y * kRadiansPerDegree);
    if (angles.z != 0.0f)
        v = rotateAboutAxis(v, z, angles.z * kRadiansPerDegree);
    return v;
}

} // namespace

Mat3f eulerRotation(const Vec3f& angles, const Vec3f& x, const Vec3f& y, const Vec3f& z) {
    return Mat3f::fromColumns(turned({1.0f, 0.0f, 0.0f}, angles, x, y, z),
                              turned({0.0f, 1.0f, 0.0f}, angles, x, y, z),
                              turned({0.0f, 0.0f, 1.0f}, angles, x, y, z));
}

} // namespace velloran
