#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velloran::gpu {
struct LookNode;
}

namespace velloran::gpu::detail {

// One ramp as a kernel finds it in the ramp words: key count, first key word, linear flag,
// point count of its per-point table (noTable without one) and the table's first word.
using RampDescriptor = std::array<uint32_t, 5>;
inline constexpr uint32_t noTable = 0xFFFFFFFFu;
inline constexpr RampDescriptor noRamp = {0, 0, 0, noTable, 0};

struct PackedRamps {
    std::vector<float> words;                         // never empty
    std::vector<std::array<RampDescriptor, 2>> nodes; // per node its first and second ramp
};

// Every node's first ramp, with a per-point table when it applies it, and its second ramp
// with a table when it applies that: keys as (position, value, slope), tables of the ramp at
// the uniformCount points of a strand (none when uniformCount is 0).
PackedRamps packRamps(const std::vector<LookNode>& nodes, uint64_t uniformCount);

} // namespace velloran::gpu::detail
