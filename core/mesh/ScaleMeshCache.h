#pragma once

#include "mesh/ScaleMesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

// What the last build made of one scale: its seed, its content key and its vertices in the
// previous mesh.
struct ScaleCacheEntry {
    uint64_t seed = 0;
    uint64_t key = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// Kept by a caller between buildScaleMesh calls so that unchanged scales copy their vertices
// from the previous mesh. One build at a time per cache.
struct ScaleMeshCache {
    std::shared_ptr<const ScaleMesh> previous;
    // Ascending by seed, one per seed (the last scale of a seed): a flat list whose capacity
    // the next build reuses, so that a build allocates nothing per scale.
    std::vector<ScaleCacheEntry> entries;
    uint64_t scaleCount = 0;
    uint64_t bentCount = 0; // conformed, following their strand or bent along it
    uint64_t reusedCount = 0;
    uint64_t quadCount = 0;
    // The mesh built before `previous`: once nobody else holds it, the next build overwrites its
    // arrays instead of allocating new ones (zero-filling and faulting in the pages of fresh
    // arrays took most of a build that reuses every scale).
    std::shared_ptr<ScaleMesh> recycled;

    // Forgets the previous mesh and every count.
    void reset();
};

} // namespace velloran
