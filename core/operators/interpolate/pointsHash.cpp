/*
 * Hashes points in fixed blocks so that threads can work on them in any order, then folds the
 * block hashes together serially by index.
 */
#include "operators/interpolate/pointsHash.h"

#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>

namespace velloran {

namespace {

constexpr std::size_t blockSize = 4096;

uint64_t hashBlock(std::span<const Vec3f> points, std::size_t block) {
    // The block index seeds the hash, so equal points in two blocks start from different values.
    uint64_t h = hashMix(block + 1);
    const std::size_t end = std::min(points.size(), (block + 1) * blockSize);
    for (std::size_t i = block * blockSize; i < end; ++i) {
        const uint64_t x = std::bit_cast<uint32_t>(points[i].x);
        const uint64_t y = std::bit_cast<uint32_t>(points[i].y);
        const uint64_t z = std::bit_cast<uint32_t>(points[i].z);
        // x fills the upper 32 bits and y the lower, so the sum keeps every bit of both.
        h = hashCombine(hashCombine(h, (x << 32) + y), z);
    }
    return h;
}

} // namespace

void hashPointBlocks(std::span<const Vec3f> points, std::vector<uint64_t>& blockHashes) {
    // Rounds up: 4097 points give 2 blocks, no points give none.
    blockHashes.assign((points.size() + blockSize - 1) / blockSize, 0);
    parallelFor(0, blockHashes.size(),
                [&](std::size_t b) { blockHashes[b] = hashBlock(points, b); });
}

uint64_t pointsHash(uint64_t seed, std::span<const Vec3f> points) {
    std::vector<uint64_t> blocks;
    hashPointBlocks(points, blocks);
    uint64_t h = hashCombine(seed, uint64_t(points.size()));
    for (uint64_t block : blocks)
        h = hashCombine(h, block);
    return h;
}

} // namespace velloran
