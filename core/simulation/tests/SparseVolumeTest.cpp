/*
 * Checks a volume of floats over integer node coordinates that is stored in blocks of 8 by 8 by 8
 * nodes, made when first written to. add accumulates and returns the new sum, while at and Reader
 * read 0 wherever nothing was written. The last test compares the volume with a plain std::map
 * over a long walk of nodes, twice, so that reuse after clear is covered as well.
 */
#include "simulation/SparseVolume.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace velloran {
namespace {

TEST(SparseVolume, AddressesNodesInBlocksOfEight) {
    using Key = SparseVolume::BlockKey;
    EXPECT_EQ(SparseVolume::blockKeyOf(-1, -1, -1), (Key{-1, -1, -1}));
    // Block coordinates round down, not toward zero, so -1 lies in block -1 and -9 in block -2.
    // Within a block -1 is node 7, which gives 7 + 7 * 8 + 7 * 64 = 511.
    EXPECT_EQ(SparseVolume::nodeIndex(-1, -1, -1), 511u);
    EXPECT_EQ(SparseVolume::blockKeyOf(-8, -9, 7), (Key{-1, -2, 0}));
    EXPECT_EQ(SparseVolume::blockKeyOf(0, 0, 0), (Key{0, 0, 0}));
    EXPECT_EQ(SparseVolume::nodeIndex(0, 0, 0), 0u);
    EXPECT_EQ(SparseVolume::nodeIndex(1, 2, 3), 1u + 16u + 192u);

    SparseVolume volume;
    volume.add(-1, -1, -1, 1.0f);
    // Blocks are numbered from 0 in the order they are first written; -1 means there is no such
    // block.
    EXPECT_EQ(volume.blockNumber(Key{-1, -1, -1}), 0);
    EXPECT_EQ(volume.blockNumber(Key{0, 0, 0}), -1);
    volume.add(0, 0, 0, 1.0f);
    EXPECT_EQ(volume.blockNumber(Key{0, 0, 0}), 1);
}

TEST(SparseVolume, AddsAndReadsBack) {
    SparseVolume volume;
    EXPECT_EQ(volume.add(3, -4, 5, 0.25f), 0.25f);
    EXPECT_EQ(volume.add(3, -4, 5, 0.25f), 0.5f);
    EXPECT_EQ(volume.at(3, -4, 5), 0.5f);
    // This node shares a block with the one written, the next one has no block at all; both read
    // 0.
    EXPECT_EQ(volume.at(3, -4, 4), 0.0f);
    EXPECT_EQ(volume.at(100, 100, 100), 0.0f);
}

TEST(SparseVolume, WritesAlternatingBetweenBlocksLandInTheirOwn) {
    SparseVolume volume;
    for (int i = 0; i < 4; ++i) {
        volume.add(1, 1, 1, 1.0f);
        volume.add(-20, 9, 1, 2.0f);
    }
    EXPECT_EQ(volume.at(1, 1, 1), 4.0f);
    EXPECT_EQ(volume.at(-20, 9, 1), 8.0f);
    SparseVolume::Reader reader(volume);
    EXPECT_EQ(reader.at(-20, 9, 1), 8.0f);
    EXPECT_EQ(reader.at(1, 1, 1), 4.0f);
    EXPECT_EQ(reader.at(2, 1, 1), 0.0f);
    EXPECT_EQ(reader.at(50, 1, 1), 0.0f);
}

TEST(SparseVolume, ClearedReadsZeroEverywhere) {
    SparseVolume volume;
    volume.add(2, 2, 2, 3.0f);
    volume.add(-9, 0, 0, 3.0f);
    volume.clear();
    EXPECT_EQ(volume.at(2, 2, 2), 0.0f);
    EXPECT_EQ(volume.at(-9, 0, 0), 0.0f);
    EXPECT_EQ(volume.blockNumber(SparseVolume::blockKeyOf(2, 2, 2)), -1);
    // Blocks are numbered afresh and start from zero.
    EXPECT_EQ(volume.add(-9, 0, 0, 1.0f), 1.0f);
    EXPECT_EQ(volume.blockNumber(SparseVolume::blockKeyOf(-9, 0, 0)), 0);
}

// Nodes walking through hundreds of blocks (the block table grows several times), each step's
// eight corners straddling block faces, with far-off and negative coordinates between them.
std::vector<std::array<int64_t, 3>> nodeWalk() {
    std::vector<std::array<int64_t, 3>> nodes;
    for (int64_t i = 0; i < 400; ++i) {
        // The base y is always the last node of a block (-49 = -7 * 8 + 7), so every group of
        // corners crosses a block face in y.
        const int64_t base[3] = {7 * i - 900, 8 * (i % 13) - 49, 3 * i - 600};
        for (int b = 0; b < 8; ++b)
            nodes.push_back({base[0] + (b & 1), base[1] + ((b >> 1) & 1), base[2] + (b >> 2)});
        if (i % 50 == 0)
            nodes.push_back({int64_t{1} << 40, -(int64_t{1} << 45), 3 * i});
    }
    return nodes;
}

TEST(SparseVolume, HoldsWhatAPlainMapOfNodesHolds) {
    using Node = std::array<int64_t, 3>;
    const std::vector<Node> nodes = nodeWalk();
    SparseVolume volume;
    for (int fill = 0; fill < 2; ++fill) {
        volume.clear();
        std::map<Node, float> expected;
        std::vector<SparseVolume::BlockKey> firstWritten;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // The walk has 3208 entries (400 * 8 + 8), which share no factor with 7, so the stride
            // visits each entry once per fill, in another order than the walk's.
            const Node& n = nodes[(i * 7 + static_cast<std::size_t>(fill)) % nodes.size()];
            // Multiples of 1/8 this small add up exactly in float, so the sums can be compared for
            // equality.
            const float value = 0.125f * static_cast<float>(i % 5 + 1);
            const SparseVolume::BlockKey key = SparseVolume::blockKeyOf(n[0], n[1], n[2]);
            if (volume.blockNumber(key) < 0)
                firstWritten.push_back(key);
            ASSERT_EQ(volume.add(n[0], n[1], n[2], value), expected[n] += value)
                << fill << " " << i;
        }
        SparseVolume::Reader reader(volume);
        for (const Node& n : nodes) {
            // Two blocks further in z, so the reader has to leave its block and come back between
            // nodes.
            const Node beside{n[0], n[1], n[2] + 16};
            const float besideValue = expected.count(beside) ? expected[beside] : 0.0f;
            EXPECT_EQ(volume.at(n[0], n[1], n[2]), expected[n]);
            EXPECT_EQ(reader.at(n[0], n[1], n[2]), expected[n]);
            EXPECT_EQ(reader.at(beside[0], beside[1], beside[2]), besideValue);
        }
        ASSERT_GT(firstWritten.size(), 300u);
        for (std::size_t b = 0; b < firstWritten.size(); ++b)
            ASSERT_EQ(volume.blockNumber(firstWritten[b]), static_cast<int64_t>(b)) << fill;
    }
}

} // namespace
} // namespace velloran
