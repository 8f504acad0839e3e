#pragma once

#include "strands/StrandRoot.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The number of expression variables.
inline constexpr int expressionVariableCount = 31;

// What the interpreter and the builtins see of one element.
struct ExpressionInputs {
    // The expression variables in the order of the variable table (0 u ... 30 prefz).
    float variables[expressionVariableCount] = {};
    // Null for a bare root.
    const StrandSet* strands = nullptr;
    // Selects the element of a per-strand channel.
    std::uint64_t strandIndex = 0;
    // Absolute index into the per-point arrays; selects the element of a per-point channel.
    std::uint64_t pointIndex = 0;
    // One entry per channel name (null where the name is no channel of that kind), or null.
    const std::vector<const std::vector<float>*>* strandChannels = nullptr;
    const std::vector<const std::vector<float>*>* pointChannels = nullptr;
    // Where map reads sample, or null.
    const StrandRoot* root = nullptr;
};

} // namespace velloran
