#pragma once

#include "strands/parallelFor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::detail {

// Strands per block of writeRunningOffsets.
inline constexpr std::size_t runningOffsetBlock = 65536;

// Writes out[0] = 0 and out[i + 1] = out[i] + count(i) for every i < n: each block's running
// sums in parallel, then the blocks' starts added. Whole numbers, so the same at any split;
// count(i) is called once per i, from any thread, before out[i + 1] is written, so the counts
// may be read from out[i + 1] itself.
template <class Count>
void writeRunningOffsets(uint64_t* out, std::size_t n, const Count& count) {
    out[0] = 0;
    const std::size_t blocks = (n + runningOffsetBlock - 1) / runningOffsetBlock;
    std::vector<uint64_t> starts(blocks + 1, 0);
    parallelFor(0, blocks, [&](std::size_t b) {
        uint64_t sum = 0;
        const std::size_t end = std::min(n, (b + 1) * runningOffsetBlock);
        for (std::size_t i = b * runningOffsetBlock; i < end; ++i) {
            sum += count(i);
            out[i + 1] = sum;
        }
        starts[b + 1] = sum;
    });
    for (std::size_t b = 1; b <= blocks; ++b)
        starts[b] += starts[b - 1];
    parallelFor(1, blocks, [&](std::size_t b) {
        const std::size_t end = std::min(n, (b + 1) * runningOffsetBlock);
        for (std::size_t i = b * runningOffsetBlock; i < end; ++i)
            out[i + 1] += starts[b];
    });
}

} // namespace velloran::detail
