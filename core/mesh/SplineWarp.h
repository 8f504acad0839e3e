#pragma once

#include "mesh/Mat3f.h"
#include "strands/Vec3f.h"

#include <array>
#include <span>
#include <vector>

namespace velloran {

// A smooth deformation of space through point pairs: an r^3 radial-basis interpolant plus an
// affine part, both on input coordinates normalised by the source points' centroid and radius.
// A default (empty) warp is the identity. Immutable once fitted; safe to evaluate from many
// threads.
class SplineWarp {
public:
    SplineWarp() = default;

    // Fits the warp taking each source point to the target of the same index, with lambda added
    // to the kernel's diagonal (0 interpolates exactly). Throws std::invalid_argument when the
    // lists differ in length, hold 3 points or fewer, the sources lie on one plane, or the
    // system is singular. The texts speak of the old scalp whichever side is the source.
    SplineWarp(std::span<const Vec3f> sources, std::span<const Vec3f> targets, double lambda);

    // The warped position of p, rounded to float.
    Vec3f apply(const Vec3f& p) const;

    // The derivative of the warp at p (row k: output k by each input coordinate).
    Mat3f jacobian(const Vec3f& p) const;

    std::vector<std::array<double, 3>> centres;
    std::vector<std::array<double, 3>> weights;
    std::array<std::array<double, 4>, 3> affine{};
    std::array<double, 3> centroid{};
    double radius = 1.0;

private:
    std::array<double, 3> normalise(const Vec3f& p) const;
};

} // namespace velloran
