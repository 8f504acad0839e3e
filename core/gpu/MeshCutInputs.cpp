/*
 * Gives a planned node the bounding-volume tree of its cutting mesh, rebuilding it only when the
 * mesh object at the input changes.
 */
#include "gpu/MeshCutInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookNodeInputs.h"
#include "graph/GraphDocument.h"
#include "graph/PortValue.h"
#include "mesh/ScalpMesh.h"

namespace velloran::gpu {

// Holding the mesh keeps its address from being reused, so equal pointers do mean the same mesh.
struct MeshCutCacheEntry {
    std::shared_ptr<const ScalpMesh> mesh;
    std::shared_ptr<const MeshCutInputs> inputs;
};

void lowerMeshCut(LookInputs& cache, const GraphDocument& doc, uint32_t node, LookNodeInputs& out) {
    std::shared_ptr<const ScalpMesh> mesh;
    uint32_t source = 0;
    uint64_t output = 0;
    // An unconnected input leaves the mesh null, which is cached like any other: the next call
    // matches null with null.
    if (doc.graph.inputSource(node, 1, &source, &output))
        mesh = sharedInput<ScalpMesh>(doc.graph.cachedOutputAt(source, output));
    auto& slot = cache.meshCutCache[node];
    if (!slot || slot->mesh != mesh || !slot->inputs) {
        auto entry = std::make_shared<MeshCutCacheEntry>();
        auto inputs = std::make_shared<MeshCutInputs>();
        // gpuBvh builds a new array per call: the entry keeps it per mesh object.
        if (mesh && !mesh->points().empty())
            inputs->bvh = mesh->gpuBvh();
        entry->mesh = mesh;
        entry->inputs = std::move(inputs);
        // The entry is replaced, not edited, so plans holding the old inputs keep them unchanged.
        slot = std::move(entry);
    }
    out.meshCut = slot->inputs;
}

} // namespace velloran::gpu
