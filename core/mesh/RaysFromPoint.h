#pragma once

#include "mesh/ScalpMesh.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <span>

namespace velloran {

// Many rays from one origin against one mesh, as the occlusion bake casts them, with what
// depends only on the two (the tree, the box margin) found once instead of per ray.
class RaysFromPoint {
public:
    // Keeps a reference to the mesh, which must outlive this. Builds the mesh's tree if needed.
    RaysFromPoint(const ScalpMesh& mesh, const Vec3f& origin);

    // mesh.rayHitsWithin(origin, direction, maxDistance), bit for bit.
    bool hitsWithin(const Vec3f& direction, float maxDistance) const;

    // Bit i set when hitsWithin(directions[i], maxDistance), except that a direction whose bit is
    // set in `skipped` is not cast and gets 0. Casts the rays through the tree eight at a time.
    // Throws std::invalid_argument for more than 64 directions.
    uint64_t hitsWithinEach(std::span<const Vec3f> directions, float maxDistance,
                            uint64_t skipped = 0) const;

    // False only when hitsWithin is false for every direction d with length(d) <= longest and
    // dot(d, axis) >= least (axis of unit length), because no such ray can enter the tree's root
    // box before maxDistance; true whenever that is not certain, NaN and huge inputs included.
    bool mayHitWithin(const Vec3f& axis, float least, float longest, float maxDistance) const;

private:
    const ScalpMesh* mesh_;
    const ScalpMesh::FittedBvh* tree_; // null without triangles
    Vec3f origin_;
    float margin_ = 0.0f;
};

} // namespace velloran
