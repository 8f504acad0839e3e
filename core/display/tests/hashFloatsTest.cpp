#include "display/hashFloats.h"

#include "strands/hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// The formula done serially: hashBytes of the per-262144-float block hashes.
uint64_t serialHashFloats(const std::vector<float>& values) {
    std::vector<uint64_t> blocks;
    for (std::size_t begin = 0; begin < values.size(); begin += 262144) {
        const std::size_t size = std::min<std::size_t>(262144, values.size() - begin);
        blocks.push_back(hashBytes(values.data() + begin, size * sizeof(float)));
    }
    return hashBytes(blocks.data(), blocks.size() * sizeof(uint64_t));
}

TEST(HashFloats, HashesOfBlockHashesAtBlockEdges) {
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
    for (const std::size_t at : {0u, 262143u, 262144u}) {
        std::vector<float> changed = values;
        changed[at] = -0.0f;
        EXPECT_NE(hashFloats(changed.data(), changed.size()), before) << at;
    }
    EXPECT_NE(hashFloats(values.data(), 262144), before);
}

} // namespace
} // namespace velloran
