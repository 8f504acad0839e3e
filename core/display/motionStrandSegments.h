#pragma once

#include "display/LodSelection.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The line segments a moving view draws where a frame costs by its points, as on a CPU
// rasteriser: those of about `share` of the strands.
struct MotionSegments {
    std::vector<uint32_t> indices; // pairs of global point indices, in the list's order
    LodRangeOffsets ranges{};      // each range's start in `indices`, recounted
    // The strands kept over the set's strands: what each drawn strand's coverage stands for.
    float strandShare = 1.0f;
};

// Keeps the pairs of `indices` (global point indices of `strands`, each pair within one strand)
// whose strand is kept at `share`, chosen by id apart from the point budget's choice, so that a
// drag keeps the same strands. `ranges` are starts into `indices`, non-decreasing, the size
// last. Pairs naming a point outside the set are dropped. A share of 1 or more keeps all.
MotionSegments motionStrandSegments(const StrandSet& strands, const std::vector<uint32_t>& indices,
                                    const LodRangeOffsets& ranges, float share);

} // namespace velloran
