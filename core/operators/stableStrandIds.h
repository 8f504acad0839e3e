#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The most strands stableStrandIds can number: 22-bit values.
constexpr uint64_t stableStrandIdLimit = uint64_t{1} << 22;

// One 22-bit number per strand (as a float, exact), distinct within the call: the low 22 bits
// of hashMix(id xor 0xc1d5), or on a collision the next free value (wrapping to 0), strands
// served in the order of hash, then id, then index. So a strand keeps its number whatever
// strands are added or removed, unless it collides with one served before it. Throws GraphError
// "stable strand ids: more than 4194304 strands" when there are more ids than values.
std::vector<float> stableStrandIds(const std::vector<uint64_t>& ids);

} // namespace velloran
