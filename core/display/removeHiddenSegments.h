#pragma once

#include "display/LodSelection.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class SurfaceDepth;

// Drops the pairs of `indices` (point indices into `points`, of `pointCount` points) whose line
// `depth` hides, keeping the others in their order, and recounts `ranges` (starts into
// `indices`, non-decreasing, the size last). Pairs naming a point past the points are kept.
// Returns the pairs dropped; the same for any thread count.
uint64_t removeHiddenSegments(const SurfaceDepth& depth, const Vec3f* points, uint64_t pointCount,
                              std::vector<uint32_t>& indices, LodRangeOffsets& ranges);

} // namespace velloran
