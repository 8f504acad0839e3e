#pragma once

#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/LookPlan.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace velloran {
struct GraphDocument;
struct GuideSet;
class PartLines;
class ScalpMesh;
} // namespace velloran

namespace velloran::gpu {

// Guides the run itself provides, by graph node id (a dragged Sculpt node's at its strength).
using SculptOverrides = std::map<uint32_t, std::shared_ptr<const GuideSet>>;

// What the lowering reads besides the chain and the plan.
struct LoweringInputs {
    std::shared_ptr<const PartLines> partLines;
    // Nodes whose results the run changes; the lowered steps' nodes are added.
    std::set<uint32_t> runNodes;
    const ScalpMesh* runScalp = nullptr;
    std::shared_ptr<const ScalpMesh> groomScalp;
    SculptOverrides guideOverrides;
    // Set by the lowering: an Interpolate of the chain bound its guides again.
    bool rebound = false;
    // Set by the lowering: every Interpolate's "limitDistance" and "falloff" are the graph's.
    bool interpolateParamsKept = true;
};

// Attaches to every planned node the inputs its kernels read, reusing the cache's entries, and
// moves them into `plan.inputs`. False with the reason when a node cannot be lowered.
bool lowerChain(LookInputs& cache, const GraphDocument& doc, const LookChain& chain, LookPlan& plan,
                LoweringInputs& inputs, std::string& reason);

} // namespace velloran::gpu
