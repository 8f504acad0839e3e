#include "simulation/SparseVolume.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(SparseVolume, AddressesNodesInBlocksOfEight) {
    using Key = SparseVolume::BlockKey;
    EXPECT_EQ(SparseVolume::blockKeyOf(-1, -1, -1), (Key{-1, -1, -1}));
    EXPECT_EQ(SparseVolume::nodeIndex(-1, -1, -1), 511u);
    EXPECT_EQ(SparseVolume::blockKeyOf(-8, -9, 7), (Key{-1, -2, 0}));
    EXPECT_EQ(SparseVolume::blockKeyOf(0, 0, 0), (Key{0, 0, 0}));
    EXPECT_EQ(SparseVolume::nodeIndex(0, 0, 0), 0u);
    EXPECT_EQ(SparseVolume::nodeIndex(1, 2, 3), 1u + 16u + 192u);

    SparseVolume volume;
    volume.add(-1, -1, -1, 1.0f);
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

} // namespace
} // namespace velloran
