#pragma once

#include "reference/Mat3d.h"

namespace velloran {

// Rz(z) * Ry(y) * Rx(x), angles in degrees.
Mat3d rotationFromEuler(double x, double y, double z);
// The angles (x, y, z, degrees) of rotationFromEuler; at gimbal lock z is 0.
Vec3d eulerFromRotation(const Mat3d& m);

// A focal length in millimetres as pixels of a photo `width` pixels wide on a film aperture
// `apertureInches` wide; 0 when the aperture is not above 0.
double focalPxFromMm(double focalMm, double width, double apertureInches);
// The inverse of focalPxFromMm; 0 when the width is not above 0.
double focalMmFromPx(double focalPx, double width, double apertureInches);

} // namespace velloran
