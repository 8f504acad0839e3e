#pragma once

#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/MappedValues.h"

#include <vector>

namespace velloran::gpu {

// What a look engine runs: the planned nodes, their mapped parameters and their inputs, all
// in chain order. A node takes only results of earlier nodes.
struct LookPlan {
    std::vector<LookNode> nodes;
    MappedValues mapped;
    std::vector<LookNodeInputs> inputs;
};

} // namespace velloran::gpu
