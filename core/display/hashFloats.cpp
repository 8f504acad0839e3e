#include "display/hashFloats.h"

#include "display/detail/hashBlocks.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <vector>

namespace velloran {

uint64_t hashFloats(const float* values, std::size_t count) {
    // Blocks per task, hashed side by side.
    constexpr std::size_t blocksPerTask = 4;
    const std::size_t blocks = (count + hashFloatsBlock - 1) / hashFloatsBlock;
    std::vector<uint64_t> blockHashes(blocks);
    parallelFor(0, (blocks + blocksPerTask - 1) / blocksPerTask, [&](std::size_t task) {
        const std::size_t first = task * blocksPerTask;
        detail::hashBlocks(values, count * sizeof(float), hashFloatsBlock * sizeof(float), first,
                           std::min(blocksPerTask, blocks - first), blockHashes.data() + first);
    });
    return hashBytes(blockHashes.data(), blockHashes.size() * sizeof(uint64_t));
}

} // namespace velloran
