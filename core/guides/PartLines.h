#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
struct PartSet;

// One node of a line's segment tree: the bounds of points first..last, covering segments
// first..last - 1. Children are 0 for a leaf (the root is node 0, so no child is).
struct PartBvhNode {
    Vec3f lo;
    Vec3f hi;
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t left = 0;
    uint32_t right = 0;
};

// The nearest part line to a point. side is +1 or -1 for the two sides of the line, 0 beyond
// its ends, on it, or when no line was found (line -1).
struct PartHit {
    int32_t side = 0;
    int32_t line = -1;
    uint64_t segment = 0;
    float distance = 0.0f;
};

// The parts of a PartSet resolved on one scalp into polylines, with a segment tree per line
// for nearest-segment queries in the rest pose. Immutable once built and shared as
// std::shared_ptr<const PartLines>; its queries run from many threads at once without
// allocating. Lines are the parts with at least two points on the scalp, in set order.
class PartLines {
public:
    std::vector<std::string> names;
    std::vector<std::vector<Vec3f>> restPoints;  // the valid points on the rest pose
    std::vector<std::vector<Vec3f>> restNormals; // the rest triangle's unit normal per point
    std::vector<std::vector<Vec3f>> points;      // the same points on the current pose
    std::vector<std::vector<PartBvhNode>> bvh;   // per line, its tree over restPoints
    float extent = 0.0f;     // largest absolute coordinate of every rest point; 0 without lines
    uint64_t contentKey = 0; // of the parts and the scalp's surface
    uint64_t restKey = 0;    // of the parts and the scalp's rest pose

    // No lines.
    PartLines() = default;
    // Skips points off the scalp and drops parts left with fewer than two.
    PartLines(const PartSet& parts, const ScalpMesh& scalp);

    // The nearest segment to p (rest pose) over the lines of that name (all lines for an empty
    // name); ties go to the lower line, then the lower segment. The default hit without lines.
    PartHit nearest(const Vec3f& p, const std::string& name) const;
    // The unit direction on the current pose from the hit's line towards the hit's side, across
    // the line and the normal; zero for a hit without a line or a side.
    Vec3f awayDirection(const PartHit& hit, const Vec3f& normal) const;
};

// The flat unit normal of the location's triangle in the rest pose; the scalp's interpolated
// normal without rest points or for a degenerate rest triangle. The location must be valid.
Vec3f restFaceNormal(const ScalpMesh& scalp, const StrandRoot& location);

// Appends the tree over points first..last (leaves of at most four segments; children split at
// the middle point, which both share), depth first, and returns the index of its root.
uint32_t buildLineBvh(std::vector<PartBvhNode>& nodes, const std::vector<Vec3f>& points,
                      uint32_t first, uint32_t last);

} // namespace velloran
