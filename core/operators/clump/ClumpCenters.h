#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct ClumpCenterSet;
struct Guide;
struct SubdividedSurface;

// Points per clump axis.
constexpr std::size_t kAxisPoints = 32;

// A clump's axis: its curve resampled to 32 points evenly spaced by arc length.
using ClumpAxis = std::array<Vec3f, kAxisPoints>;

// The usable centres of a centre set, in guide order, with what every later step reads.
struct ClumpCenters {
    // Each centre's index in the centre set.
    std::vector<uint64_t> guideIndices;
    std::vector<const Guide*> guides;
    // The guide's first point ("inputPoints"), else its axis's first point.
    std::vector<Vec3f> rootPoints;
    // Where the centre sits for the nearest-centre searches: its nominal position when picked by
    // a plan, else its root location on the scalp (the root point without one).
    std::vector<Vec3f> anchors;
    // With "inputPoints" 32 copies of the root point until the axis strands are known.
    std::vector<ClumpAxis> axes;
    // Picked centres: each centre's strand; else empty.
    std::vector<uint64_t> strands;

    std::size_t size() const { return guides.size(); }
};

// The centres of the set that have a point ("inputPoints") or two (otherwise). The set must
// outlive the result.
ClumpCenters clumpCenters(const ClumpCenterSet& set, bool inputPoints,
                          const SubdividedSurface& surface);

// The axis of a strand (or guide) curve: resampled to 32 points by arc length.
ClumpAxis resampledAxis(const Vec3f* points, std::size_t count);

} // namespace velloran
