#pragma once

#include "mesh/Box3f.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfacePoint.h"
#include "mesh/detail/packedWalk.h"

#include <cstdint>

namespace velloran::detail {

// Closest-point searches from the points of one box within one distance limit, sharing the
// descent from the root: they start at the deepest node above every node the box comes within
// the limit of. From the root, each sibling left on the way down would be set aside when pushed
// (no point of the box is nearer to a box than the whole box is, in float as well, and the reach
// only shrinks), so the walk from the start passes the same triangles in the same order and
// finds the same point, bit for bit.
struct RegionSearch {
    const ScalpMesh* mesh = nullptr;
    const ScalpMesh::FittedBvh* tree = nullptr; // null: every search is the mesh's own
    uint32_t start = 0;
    Box3f region;
    float limitSquared = 0.0f;
};

RegionSearch regionSearch(const ScalpMesh& mesh, const Box3f& region, float maxDistance);

// mesh.closestPoint(p, maxDistance), from the search's start when p lies in its region and
// maxDistance within its limit, else from the root. The walk takes the candidates of the `known`
// triangles instead of computing them again.
SurfacePoint closestPointFrom(const RegionSearch& search, const Vec3f& p, float maxDistance,
                              const KnownCandidate* known, int knownCount);

} // namespace velloran::detail
