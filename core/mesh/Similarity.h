#pragma once

#include "mesh/Mat3f.h"
#include "strands/Vec3f.h"

#include <array>
#include <span>

namespace velloran {

// A rotation, a uniform scale and a translation: p -> scale * (rotation p) + translation.
struct Similarity {
    Mat3f rotation;
    float scale = 1.0f;
    Vec3f translation;

    Vec3f apply(const Vec3f& p) const { return scale * (rotation * p) + translation; }

    // The similarity undoing this one; a scale of exactly 0 is taken as 1.
    Similarity inverse() const;
};

// The least-squares similarity mapping each old point onto the new point of the same index (the
// unit-quaternion method, in doubles). Throws std::invalid_argument when the lists differ in
// length, hold fewer than 3 points, or either side's points lie on one line (old side first).
Similarity fitSimilarity(std::span<const Vec3f> oldPoints, std::span<const Vec3f> newPoints);

// Square roots of the eigenvalues of the points' scatter matrix about their mean, largest first
// (negative eigenvalues count as 0). s1 << s0: near a line; s2 << s0: near a plane.
std::array<double, 3> principalSpreads(std::span<const Vec3f> points);

} // namespace velloran
