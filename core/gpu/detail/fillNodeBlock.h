#pragma once

#include "gpu/LookBlock.h"

#include <cstddef>

namespace velloran::gpu {
class LookEngine;
struct LookPlan;
} // namespace velloran::gpu

namespace velloran::gpu::detail {

struct RunRecording;

// The constant block every kernel of planned node i starts from: the node's counts, its
// strand-data block, parameters, ramps, mapped-field words, aux words and seeds, with the
// words Interpolate, Clump and Tie add. Needs the preparation's tables and the run's ramps.
LookBlock fillNodeBlock(const LookEngine& engine, const LookPlan& plan, std::size_t i,
                        const RunRecording& run);

} // namespace velloran::gpu::detail
