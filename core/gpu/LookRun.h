#pragma once

#include "gpu/LookChain.h"
#include "gpu/LookPlan.h"

#include <memory>

namespace velloran {
struct GraphDocument;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {

// What a plan previews: the values being dragged, or a brush stroke from the first Interpolate.
enum class PlanMode : int { Drag = 0, Stroke = 1 };

// One planned run as the viewport holds it.
struct LookRun {
    LookChain chain; // cut at the run's first step; its start is what the GPU starts from
    LookPlan plan;
    std::shared_ptr<const StrandSet> start;  // the strands the GPU starts from
    std::shared_ptr<const StrandSet> output; // the output node's strands, overwritten in place
    const GraphDocument* graph = nullptr;    // the graph the run was planned on
};

} // namespace velloran::gpu
