#pragma once

#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
class StrandSet;
}

namespace velloran::gpu {
struct InterpolateInputs;
}

namespace velloran::gpu::test {

// Strands of exactly these points, ids 1, 2, ..., roots off any scalp.
std::shared_ptr<StrandSet> strandsOf(const std::vector<std::vector<Vec3f>>& points);

// An Interpolate node with inputs made by hand: a binding of the given rows, straight guides of
// 32 samples along +z of the given lengths (with the lengths their records claim) and no root
// normals. The inputs' fields may be changed before a dispatch.
struct HandBinding {
    struct Row {
        std::vector<uint16_t> guides;
        std::vector<uint16_t> weights; // stored as q - 1 for the weight q / 65536
        float nearest2 = 0.0f;
    };

    std::shared_ptr<InterpolateInputs> interpolate;
    LookNode node;
    LookNodeInputs inputs;

    HandBinding(const std::vector<Row>& rows, const std::vector<float>& guideLengths,
                const std::vector<float>& recordedLengths);
};

} // namespace velloran::gpu::test
