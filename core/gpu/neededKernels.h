#pragma once

#include <cstdint>

namespace velloran::gpu {

struct LookPlan;

// The kernels a plan's run dispatches, bit k for kernel k: the output kernels always, then
// each node's by kind (a Merge's branch run recursively, Affect for a node with a partial
// affect, all 64 for an unknown kind).
uint64_t neededKernels(const LookPlan& plan);

} // namespace velloran::gpu
