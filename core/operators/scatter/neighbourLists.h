#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// The most neighbours neighbourLists finds per position.
constexpr std::size_t mostListedNeighbours = 16;

// For every position i that `wanted` marks (every one when it is empty), the indices of its
// `count` (at most mostListedNeighbours) nearest positions, itself among them, nearest first,
// padded with its own index: entries [i * count, (i + 1) * count) of `lists`, sized to the
// positions; other entries stay as they were. A k-d tree over a copy of the positions; the same
// lists at any thread count.
void neighbourLists(const std::vector<Vec3f>& positions, std::size_t count,
                    std::vector<uint32_t>& lists, const std::vector<uint8_t>& wanted = {});

} // namespace velloran
