#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

class LookInputs;
struct LookNodeInputs;

// The cutting mesh's bounding-volume tree as the GPU walks it; null without a mesh or points.
struct MeshCutInputs {
    std::shared_ptr<const std::vector<uint32_t>> bvh;
};

// Lowers a MeshCut step: the tree of the mesh at its input 1, made once per mesh object.
void lowerMeshCut(LookInputs& cache, const GraphDocument& doc, uint32_t node, LookNodeInputs& out);

} // namespace velloran::gpu
