#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

class ProfileTable;
class ScalarField;
class StrandSet;

// Samples per twist axis.
constexpr std::size_t kTwistAxisSamples = 32;

// The axes strands twist around: 32 evenly spread samples per axis, root first, and each
// axis's polyline length.
struct TwistAxisSamples {
    std::vector<Vec3f> points;
    std::vector<float> lengths;

    std::size_t count() const { return lengths.size(); }
    // The point at share t (clamped to 0 to 1) of axis a, linear between samples.
    Vec3f pointAt(std::size_t a, float t) const;
    // Sets each axis's length from its samples.
    void measure();
};

// Turns every point of strand i but the root about axis `axis` (-1: none) by the strand's
// turns x 2 pi x the axis's length x its share along the strand x the profile there, right
// handed about the axis's local direction. Strands of one point, without an axis or with no
// turn are left as they are. Writes strand i alone.
void twistStrand(StrandSet& strands, uint64_t i, int64_t axis, const TwistAxisSamples& axes,
                 const ScalarField& turns, const ProfileTable& profile);

} // namespace velloran
