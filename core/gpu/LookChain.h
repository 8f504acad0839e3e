#pragma once

#include <cstdint>
#include <vector>

namespace velloran::gpu {

// One step of a GPU chain: the first members of every planned node.
struct LookStep {
    uint32_t kind = 3;
    uint32_t node = 0;
    // Index of the step whose result is input 0; -1 = the run's start strands.
    int64_t input = -1;
    // Blend and RestoreLength: the step giving input 1 (-1 = the start strands); else -1.
    int64_t input2 = -1;
    // Wetness level of a Wet node's step; -1 otherwise.
    int32_t level = -1;
    // The step lies upstream of the chain's Merge on its input a.
    bool limited = false;
};

// A straight run of nodes the GPU replaces, from the strands cached at `start` to `output`.
struct LookChain {
    uint32_t start = 0; // 0 while unknown
    uint32_t output = 0;
    std::vector<LookStep> steps;       // run order: nearest the start first
    std::vector<uint32_t> passThrough; // in the order the walk met them

    // The same start, step count and, step by step, the same node and level.
    bool sameSteps(const LookChain& other) const;
    // Node id of the first step of that kind; 0 when none.
    uint32_t firstNodeOfKind(uint32_t kind) const;
    // Index of the first step of that node; -1 when none.
    int64_t indexOf(uint32_t node) const;
};

} // namespace velloran::gpu
