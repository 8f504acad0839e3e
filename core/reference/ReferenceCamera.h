#pragma once

#include "reference/Mat3d.h"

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
};

} // namespace velloran
