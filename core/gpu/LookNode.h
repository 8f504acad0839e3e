#pragma once

#include "strands/Ramp.h"

#include <array>
#include <cstdint>
#include <memory>

namespace velloran::gpu {

struct LookBranch;

// One planned node: a chain step with the parameters its kernels read. The meaning of the
// numbers per kind is set by eligibility, which fills them.
struct LookNode {
    uint32_t kind = 3;
    uint32_t node = 0;
    int64_t input = -1;
    int64_t input2 = -1;
    int32_t level = -1;
    bool limited = false;
    std::array<float, 4> values{};
    std::array<uint32_t, 4> flags{};
    std::array<float, 4> values2{};
    std::array<uint32_t, 4> flags2{};
    // Transform's translate, rotate, pivot and random ranges; Jiggle's frequency and damping
    // as doubles in the first four words.
    std::array<uint32_t, 16> extra{};
    uint64_t strandLimit = 0; // 0 = all strands, else the count from the start
    uint64_t seed = 0;
    Ramp ramp;
    bool hasRamp = false;
    Ramp ramp2;
    bool hasRamp2 = false;
    bool affectUsed = false;
    float affect = 1.0f;
    bool pointWidths = false;
    std::shared_ptr<const LookBranch> branch; // Merge only: its input b
};

} // namespace velloran::gpu
