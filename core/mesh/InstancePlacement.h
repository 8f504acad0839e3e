#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>

namespace velloran {

// The 4 by 4 transform, row by row, of a prototype point p to p.x x + p.y y + p.z z + origin
// (the row-vector convention): x, 0, y, 0, z, 0, origin, 1.
std::array<float, 16> transformRows(const Vec3f& x, const Vec3f& y, const Vec3f& z,
                                    const Vec3f& origin);

// Where one instance of an InstanceSet sits on the current strands: its prototype's axes in
// world space, already scaled, and its origin. A fresh record is all zero.
struct InstancePlacement {
    int32_t prototype = 0;
    uint64_t seed = 0;
    uint64_t specIndex = 0; // the spec's index in the set's specs
    uint64_t strand = 0;    // the index of the strand it sits on
    Vec3f xAxis;
    Vec3f yAxis;
    Vec3f zAxis;
    Vec3f position;
    bool isScale = false;
    bool inScaleMesh = false; // built by the scale mesh, not drawn as a prototype
    float distance = 0.0f;    // arc length from the root; 0 for scales

    std::array<float, 16> matrix() const { return transformRows(xAxis, yAxis, zAxis, position); }
};

} // namespace velloran
