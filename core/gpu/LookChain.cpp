/*
 * Compares chains and searches their steps linearly in run order, so the match nearest the start
 * wins.
 */
#include "gpu/LookChain.h"

namespace velloran::gpu {

bool LookChain::sameSteps(const LookChain& other) const {
    if (start != other.start || steps.size() != other.steps.size())
        return false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Kinds, inputs, the output and the pass-through nodes are not compared, so chains that
        // differ only there count as the same.
        if (steps[i].node != other.steps[i].node || steps[i].level != other.steps[i].level)
            return false;
    }
    return true;
}

uint32_t LookChain::firstNodeOfKind(uint32_t kind) const {
    for (const LookStep& step : steps) {
        if (step.kind == kind)
            return step.node;
    }
    return 0;
}

int64_t LookChain::indexOf(uint32_t node) const {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].node == node)
            return static_cast<int64_t>(i);
    }
    return -1;
}

} // namespace velloran::gpu
