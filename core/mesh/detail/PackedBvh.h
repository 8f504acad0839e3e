#pragma once

#include "strands/Vec3f.h"
#include "strands/detail/freshArrays.h"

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

// Slots of a wide node, a multiple of four.
constexpr int wideSlots = 8;

// Up to wideSlots nodes of a scalp tree, those down to three levels below one inner node, with
// their boxes by axis so that a ray enters all of them in passes of four lanes. An empty slot
// holds the box at +inf on every axis, which no ray enters, count 0 and first ~0u.
struct alignas(64) WideNode {
    float lo[3][wideSlots]; // per axis, per slot
    float hi[3][wideSlots];
    uint32_t first[wideSlots]; // leaf: its first TriangleLanes; inner: index of its wide node
    uint32_t count[wideSlots]; // leaf: triangle count; inner or empty: 0
};

// Up to four consecutive triangles of a leaf by lane, for a ray's test of four at once: their
// corners per axis and their indices. Loaded as rows instead of gathered from corners and the
// tree order, whose gathers and misses were a fifth of a ray's time on 100k triangles. Unused
// lanes repeat the last triangle.
struct alignas(16) TriangleLanes {
    float a[3][4]; // per axis, per lane
    float b[3][4];
    float c[3][4];
    uint32_t triangle[4];
};

// A fresh scalp tree repacked for closest-point searches and for rays. The corners and lanes are
// built raw and filled in parallel: value-initialised, their 9 MB for 100k triangles took one
// thread about 1 ms.
struct PackedBvh {
    std::vector<SiblingBoxes> siblings; // entry k: nodes 2k + 1 and 2k + 2
    FreshVector<Vec3f> corners;         // three per entry of triangleOrder, in that order
    std::vector<WideNode> wide;         // the root's first, then in depth-first order; empty
                                        // when the root is a leaf
    FreshVector<TriangleLanes> lanes;   // a leaf's in a row, leaves in the order of `wide`
};

} // namespace velloran::detail
