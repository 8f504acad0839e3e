#pragma once

#include "gpu/BindingPack.h"
#include "gpu/GuideWalk.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
struct InterpolateGuideRows;
struct InterpolateState;
} // namespace velloran

namespace velloran::gpu {

class LookEngine;
struct LookNode;
struct LookNodeInputs;

// What an Interpolate node's buffers hold between runs (its part of the node's upload
// record): the binding in node buffer 0 and where its groups lie, the guides whose table is in
// node buffer 1, the clearance field in node buffer 2, and the walk. A fresh record uploads
// everything.
struct InterpolateUploads {
    std::shared_ptr<const InterpolateState> binding;
    BindingPack pack;
    std::shared_ptr<const InterpolateGuideRows> guides;
    // Word of the first guide point in the guides table (8 per guide), the block's gAux.w.
    uint32_t guideWords = 0;
    std::shared_ptr<const std::vector<uint32_t>> field;
    GuideWalk walk;
};

// Prepares the buffers of planned node `index` (of kind Interpolate, running on `strands`
// strands) for its kernels: the binding's changed groups, the guides table when the guides
// changed, the clearance field when it changed, and the walk bookkeeping, which writes the
// report. Returns the bytes written. Throws "GPU preview: Interpolate's binding and guides
// missing", "GPU preview: Interpolate's binding is for other strands", "GPU preview:
// Interpolate's clearance field missing" or the binding upload's failures; what was uploaded
// before a failure stays recorded.
uint64_t prepareInterpolateUploads(LookEngine& engine, int index, uint64_t strands,
                                   const LookNode& node, const LookNodeInputs* inputs,
                                   InterpolateUploads& uploads, WalkReport& report);

} // namespace velloran::gpu
