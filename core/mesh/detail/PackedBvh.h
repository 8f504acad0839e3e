#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran::detail {

// Two sibling nodes of a scalp tree in one cache line, so that a closest-point search reads one
// line per inner node instead of a node record and two boxes from separate arrays. The lanes
// hold the lower bounds and the negated upper bounds of the boxes: adding (-p.x, p.x, -p.y, p.y)
// to a box's xy row gives lo - p and exactly p - hi (negation is exact and p - hi is p + (-hi)),
// the gaps the scalar box distance computes.
struct alignas(64) SiblingBoxes {
    float xy[2][4]; // per sibling: lo.x, -hi.x, lo.y, -hi.y
    float z[4];     // lo.z, -hi.z of the first sibling, then of the second
    uint32_t first[2];
    uint32_t count[2];
};

// A fresh scalp tree repacked for closest-point searches.
struct PackedBvh {
    std::vector<SiblingBoxes> siblings; // entry k: nodes 2k + 1 and 2k + 2
    std::vector<Vec3f> corners;         // three per entry of triangleOrder, in that order
};

} // namespace velloran::detail
