#pragma once

#include <array>
#include <cstdint>

namespace velloran::gpu {

// The 256-byte constant block of one dispatch, word for word the std140 `Look` block of the
// kernels (kernels/LookHelpers.glsl). Unset fields are 0; a 64-bit seed is stored low word
// first in octaveSeeds.
struct LookBlock {
    uint32_t strandCount = 0;
    uint32_t uniformCount = 0;
    uint32_t pointCount = 0;
    uint32_t dataBlock = 0;
    std::array<float, 4> value{};
    std::array<uint32_t, 4> flag{};
    std::array<uint32_t, 16> octaveSeeds{};
    std::array<uint32_t, 4> ramp{};
    std::array<uint32_t, 4> table{};
    std::array<uint32_t, 4> field{};
    std::array<uint32_t, 4> aux{};
    std::array<uint32_t, 4> dispatch{};
    std::array<float, 4> value2{};
    std::array<uint32_t, 4> flag2{};
    std::array<uint32_t, 4> ramp2{};
    std::array<uint32_t, 4> table2{};
};

static_assert(sizeof(LookBlock) == 256, "the Look block is 256 bytes");

} // namespace velloran::gpu
