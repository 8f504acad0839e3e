#pragma once

#include "reference/Mat3d.h"
#include "strands/Vec3f.h"

namespace velloran {

// The solved camera of a photo: a mesh point X is seen at photo pixel
// x = imageWidth / 2 + principalOffsetX + (d . right) * focalPx / depth and
// y = imageHeight / 2 + principalOffsetY - (d . up) * focalPx / depth, with d = X - position
// and depth = -(d . backward), when the depth is positive.
struct ReferenceCamera {
    // Columns: the camera's right, up and backward axes in mesh space.
    Mat3d rotation = identityMat3d();
    Vec3d position; // the camera centre in mesh space
    double focalPx = 0.0;
    double imageWidth = 0.0; // the photo the camera was solved for, pixels
    double imageHeight = 0.0;
    double principalOffsetX = 0.0; // from the photo centre, pixels
    double principalOffsetY = 0.0;

    // Photo pixel x, y of mesh point p and, when depth is given, its depth in front of the
    // camera; false, writing nothing, when that depth is at most 1e-9.
    bool project(const Vec3f& p, float& x, float& y, float* depth = nullptr) const;
    // The camera centre.
    Vec3f eye() const;
    // Column k of the rotation: 0 right, 1 up, 2 backward.
    Vec3f axis(int k) const;
    // The camera of the crop [x0, x0 + width) x [y0, y0 + height) of the photo: the principal
    // point stays on the same photo pixel.
    ReferenceCamera cropped(double x0, double y0, double width, double height) const;
    // The camera of the photo resized by s: every projection scales by s.
    ReferenceCamera scaled(double s) const;
};

} // namespace velloran
