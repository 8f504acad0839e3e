/*
 * Projects mesh points in double precision and derives the cameras of cropped or resized photos.
 * cropped and scaled change a copy and leave position and rotation alone, so a point keeps its
 * depth under both.
 */
#include "reference/ReferenceCamera.h"

namespace velloran {

bool ReferenceCamera::project(const Vec3f& p, float& x, float& y, float* depth) const {
    const Vec3d d = Vec3d{p.x, p.y, p.z} - position;
    // Column 2 points backward, hence the minus for a depth that is positive in front.
    const double z = -dot(column(rotation, 2), d);
    if (z <= 1e-9)
        return false;
    x = static_cast<float>(imageWidth / 2.0 + principalOffsetX +
                           focalPx * dot(column(rotation, 0), d) / z);
    // The up component is subtracted because photo y grows down.
    y = static_cast<float>(imageHeight / 2.0 + principalOffsetY -
                           focalPx * dot(column(rotation, 1), d) / z);
    if (depth)
        *depth = static_cast<float>(z);
    return true;
}

Vec3f ReferenceCamera::eye() const {
    return {static_cast<float>(position.x), static_cast<float>(position.y),
            static_cast<float>(position.z)};
}

Vec3f ReferenceCamera::axis(int k) const {
    const Vec3d c = column(rotation, k);
    return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

ReferenceCamera ReferenceCamera::cropped(double x0, double y0, double width, double height) const {
    ReferenceCamera c = *this;
    c.imageWidth = width;
    c.imageHeight = height;
    // In a photo 1000 wide with offset 0 the principal point is at 500. A crop from x0 = 200, 400
    // wide, has it at 300, an offset of 100 from the new centre at 200.
    c.principalOffsetX = imageWidth / 2.0 + principalOffsetX - x0 - width / 2.0;
    c.principalOffsetY = imageHeight / 2.0 + principalOffsetY - y0 - height / 2.0;
    return c;
}

ReferenceCamera ReferenceCamera::scaled(double s) const {
    ReferenceCamera c = *this;
    c.focalPx *= s;
    c.imageWidth *= s;
    c.imageHeight *= s;
    c.principalOffsetX *= s;
    c.principalOffsetY *= s;
    return c;
}

} // namespace velloran
