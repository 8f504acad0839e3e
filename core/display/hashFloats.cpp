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

uint64_t hashBytesParallel(const void* data, std::size_t bytes) {
    if (bytes <= hashBytesChunk)
        return hashBytes(data, bytes);
    const std::size_t chunks = (bytes + hashBytesChunk - 1) / hashBytesChunk;
    // Four chunks side by side hash 2.3 times as fast on one core, but only when there are
    // enough chunks to keep every thread busy with groups of four.
    const std::size_t perTask = chunks >= 4 * threadCount() ? 4 : 1;
    std::vector<uint64_t> chunkHashes(chunks);
    parallelFor(0, (chunks + perTask - 1) / perTask, [&](std::size_t task) {
        const std::size_t first = task * perTask;
        detail::hashBlocks(data, bytes, hashBytesChunk, first, std::min(perTask, chunks - first),
                           chunkHashes.data() + first);
    });
    return hashCombine(hashBytes(chunkHashes.data(), chunks * sizeof(uint64_t)),
                       static_cast<uint64_t>(bytes));
}

} // namespace velloran
