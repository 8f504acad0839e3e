/*
 * Recomputes the two block-wise hashes with plain serial loops and expects hashFloats and
 * hashBytesParallel to give the same values. Sizes sit on and beside the block edges, where a
 * wrong split would show. The byte hash is also run at two thread counts, since its result must
 * not depend on them.
 */
#include "display/hashFloats.h"

#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// The formula done serially: hashBytes of the per-262144-float block hashes.
uint64_t serialHashFloats(const std::vector<float>& values) {
    std::vector<uint64_t> blocks;
    // A block is 262144 floats, 1 MiB. For 262145 floats the second block holds one float, and the
    // result is the hash of two 8-byte block hashes.
    for (std::size_t begin = 0; begin < values.size(); begin += 262144) {
        const std::size_t size = std::min<std::size_t>(262144, values.size() - begin);
        blocks.push_back(hashBytes(values.data() + begin, size * sizeof(float)));
    }
    return hashBytes(blocks.data(), blocks.size() * sizeof(uint64_t));
}

TEST(HashFloats, HashesOfBlockHashesAtBlockEdges) {
    // 1048581 is four full blocks and five floats. The values repeat every 1009 floats, which does
    // not divide the block size, so neighbouring blocks differ and a swapped order would change
    // the hash.
    for (const std::size_t count : {0u, 1u, 7u, 262143u, 262144u, 262145u, 1048581u}) {
        std::vector<float> values(count);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = static_cast<float>(i % 1009) * 0.25f;
        EXPECT_EQ(hashFloats(values.data(), count), serialHashFloats(values)) << count;
    }
}

TEST(HashFloats, AnyChangedFloatChangesTheHash) {
    std::vector<float> values(262145, 1.0f);
    const uint64_t before = hashFloats(values.data(), values.size());
    // The first and last float of block 0 and the single float of block 1.
    for (const std::size_t at : {0u, 262143u, 262144u}) {
        std::vector<float> changed = values;
        changed[at] = -0.0f;
        EXPECT_NE(hashFloats(changed.data(), changed.size()), before) << at;
    }
    EXPECT_NE(hashFloats(values.data(), 262144), before);
}

// The formula done serially: up to 1 MiB hashBytes itself, beyond the hashBytes of the
// per-MiB chunk hashes combined with the byte count.
uint64_t serialHashBytesParallel(const std::vector<unsigned char>& bytes) {
    if (bytes.size() <= 1048576)
        return hashBytes(bytes.data(), bytes.size());
    std::vector<uint64_t> chunks;
    for (std::size_t begin = 0; begin < bytes.size(); begin += 1048576)
        chunks.push_back(
            hashBytes(bytes.data() + begin, std::min<std::size_t>(1048576, bytes.size() - begin)));
    return hashCombine(hashBytes(chunks.data(), chunks.size() * sizeof(uint64_t)),
                       static_cast<uint64_t>(bytes.size()));
}

TEST(HashBytesParallel, ChunkHashesCombinedWithTheByteCount) {
    // 37 chunks: four at a time on one thread, one at a time across eight.
    for (const std::size_t threads : {1u, 8u}) {
        // The thread count is global to the process, so it is put back after the loop for the
        // tests that follow.
        setThreadCount(threads);
        for (const std::size_t size : {0u, 5u, 1048576u, 1048577u, 37u * 1048576u + 3u}) {
            std::vector<unsigned char> bytes(size);
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<unsigned char>((i * 131) >> 3);
            EXPECT_EQ(hashBytesParallel(bytes.data(), size), serialHashBytesParallel(bytes))
                << size << " bytes at " << threads << " threads";
        }
    }
    setThreadCount(threadCountFromEnvironment());
    std::vector<unsigned char> one(1048577, 7);
    // One byte past 1 MiB switches to the chunked formula, so the result no longer equals plain
    // hashBytes; at exactly 1 MiB it still does.
    EXPECT_NE(hashBytesParallel(one.data(), one.size()), hashBytes(one.data(), one.size()));
    EXPECT_EQ(hashBytesParallel(one.data(), 1048576), hashBytes(one.data(), 1048576));
}

} // namespace
} // namespace velloran
