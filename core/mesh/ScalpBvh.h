#pragma once

#include "mesh/Box3f.h"
#include "mesh/ScalpMesh.h"
#include "mesh/detail/PackedBvh.h"
#include "strands/buildOnce.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// The structure of a scalp's bounding-volume tree, immutable once built. Node 0 is the root and
// children always follow their parent.
struct ScalpMesh::BvhTree {
    struct Node {
        uint32_t first = 0; // leaf: first entry in triangleOrder; inner: first child
        uint32_t count = 0; // leaf: triangle count (1 or more); inner: 0
    };

    std::vector<Node> nodes;
    std::vector<uint32_t> triangleOrder; // every triangle once, grouped by leaf

    // One box per node for these positions, in `bounds` (resized).
    void computeBounds(const std::vector<ScalpMesh::Triangle>& triangles,
                       const std::vector<Vec3f>& points, std::vector<Box3f>& bounds) const;
};

// A tree with its boxes fitted to one mesh's positions.
struct ScalpMesh::FittedBvh {
    std::shared_ptr<const BvhTree> tree;
    std::vector<Box3f> bounds; // one per node
    bool refitted = false;     // tree was built for another mesh's positions
    float scale = 0.0f;        // the mesh's maxAbsCoordinate, for query margins
    // The same tree and boxes packed for closest-point searches; empty on a refit, whose guarded
    // searches walk `bounds`.
    detail::PackedBvh packed;
};

// Per-mesh holder of the lazily built trees, shared by copies of the mesh. The builds run
// parallel work, and queries reach them from parallel loops, jobs and other threads at once.
struct ScalpMesh::LazyBvh {
    BuildOnceFlag primaryOnce;
    FittedBvh primary;
    std::shared_ptr<const BvhTree> seed; // tree to refit instead of building one, or null
    BuildOnceFlag freshOnce;
    FittedBvh fresh; // built only when primary is refitted and a query needs it
};

// Builds a new tree for the mesh's own positions into `fitted`. The tree depends only on the
// positions and triangles, never on timing or threads.
void buildBvh(const ScalpMesh& mesh, ScalpMesh::FittedBvh& fitted);

} // namespace velloran
