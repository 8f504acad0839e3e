#pragma once

#include "gpu/LookChain.h"
#include "gpu/LookNode.h"

#include <vector>

namespace velloran::gpu {

// A Merge's input b as eligibility planned it.
struct LookBranch {
    LookChain chain;
    std::vector<LookNode> nodes;
};

} // namespace velloran::gpu
