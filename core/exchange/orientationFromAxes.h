#pragma once

#include "strands/Vec3f.h"

#include <array>

namespace velloran {

// An instance's rotation and scale as a point instancer stores them.
struct OrientationScale {
    std::array<float, 4> orientation{1.0f, 0.0f, 0.0f, 0.0f}; // quaternion w, x, y, z
    Vec3f scale{1.0f, 1.0f, 1.0f};
};

// The rotation whose matrix columns are the axes divided by their lengths, and those lengths as
// the scale; an axis of no length (zero or not a number) scales by 1. The quaternion is not
// normalised further. Single precision throughout. Pure.
OrientationScale orientationFromAxes(const Vec3f& x, const Vec3f& y, const Vec3f& z);

} // namespace velloran
