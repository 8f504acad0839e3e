/*
 * Converts camera rotations between matrices and Euler angles in degrees, and focal lengths
 * between millimetres and pixels. Each pair of functions undoes the other, except where the angles
 * are ambiguous or a size is not positive.
 */
#include "reference/cameraConversions.h"

#include "reference/rotationFromVector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {
namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180.0;
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

Mat3d rotationFromEuler(double x, double y, double z) {
    const Mat3d rx = rotationFromVector({x * radiansPerDegree, 0.0, 0.0});
    const Mat3d ry = rotationFromVector({0.0, y * radiansPerDegree, 0.0});
    const Mat3d rz = rotationFromVector({0.0, 0.0, z * radiansPerDegree});
    // Applied to a column vector, this turns about x first, then y, then z. eulerFromRotation
    // relies on that order.
    return multiply(multiply(rz, ry), rx);
}

Vec3d eulerFromRotation(const Mat3d& m) {
    // Rounding can push the entry slightly past 1, where asin would return NaN.
    const double sineY = std::clamp(-m[2][0], -1.0, 1.0);
    const double y = std::asin(sineY);
    double x = 0.0;
    double z = 0.0;
    if (std::abs(sineY) < 0.9999999999) {
        z = std::atan2(m[1][0], m[0][0]);
        x = std::atan2(m[2][1], m[2][2]);
    } else {
        // At y near 90 or -90 degrees, x and z turn about the same axis and only their combination
        // is known, so z stays 0 and x takes the whole turn.
        x = std::atan2(-m[1][2], m[1][1]);
    }
    return {x * degreesPerRadian, y * degreesPerRadian, z * degreesPerRadian};
}

double focalPxFromMm(double focalMm, double width, double apertureInches) {
    if (!(apertureInches > 0.0))
        return 0.0;
    // A 50 mm lens with a 1 inch aperture and a width of 2540 pixels gives 50 / 25.4 * 2540 =
    // 5000.
    return focalMm / (apertureInches * 25.4) * width;
}

double focalMmFromPx(double focalPx, double width, double apertureInches) {
    if (!(width > 0.0))
        return 0.0;
    return focalPx / width * apertureInches * 25.4;
}

} // namespace velloran
