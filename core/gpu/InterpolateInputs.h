#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
struct InterpolateClearance;
struct InterpolateGuideRows;
struct InterpolateState;
} // namespace velloran

namespace velloran::gpu {

class LookInputs;
struct LookNode;
struct LookNodeInputs;
struct LoweringInputs;

// What an Interpolate's kernels replay of the blend its operator bound on the CPU.
struct InterpolateInputs {
    std::shared_ptr<const InterpolateState> binding;
    std::shared_ptr<const InterpolateGuideRows> guides;
    // Per strand the scalp normal at its root; zero off the scalp.
    std::shared_ptr<const std::vector<Vec3f>> rootNormals;
    std::shared_ptr<const InterpolateClearance> clearance; // null without clearance
    // Only over a deformed scalp, which stays the CPU's: always null here.
    std::shared_ptr<const std::vector<uint32_t>> cursors;
};

// The most guides one strand may blend on the GPU.
inline constexpr std::size_t maxGpuBlendGuides = 16;

// Lowers one Interpolate step into `out.interpolate`, reusing and updating the node's cache
// entry; may bind the guides again and set the lowering's `rebound` and clear its
// `interpolateParamsKept`. False with the reason when the GPU cannot replay the blend.
bool lowerInterpolate(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                      LoweringInputs& lowering, LookNodeInputs& out, std::string& reason);

} // namespace velloran::gpu
