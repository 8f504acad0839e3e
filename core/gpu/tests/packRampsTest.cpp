/*
 * Checks how packRamps flattens the two ramps of each LookNode into a single float array plus one
 * descriptor per ramp. A ramp's keys come first as three words each (position, value, slope), and
 * its table of evenly spaced samples follows when the node's flag is set and the point count is
 * not zero. Descriptors hold offsets into that shared array, so the tests compare both together.
 */
#include "gpu/detail/packRamps.h"

#include "gpu/LookNode.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

using detail::noRamp;
using detail::noTable;
using detail::packRamps;
using detail::RampDescriptor;

LookNode nodeWith(Ramp ramp, bool hasRamp, Ramp ramp2 = {}, bool hasRamp2 = false) {
    LookNode node;
    node.ramp = std::move(ramp);
    node.hasRamp = hasRamp;
    node.ramp2 = std::move(ramp2);
    node.hasRamp2 = hasRamp2;
    return node;
}

// Offsets run on from ramp to ramp: two keys fill words 0 to 5, their table 6 to 8, the unflagged
// ramp's key 9 to 11. The last ramp has no keys, so its key offset and table offset are both 12,
// and its samples read 1.
TEST(PackRamps, KeysThenTablesOfTheUniformPointCount) {
    Ramp rising = linearRamp(0.0f, 2.0f);
    rising.linear = true;
    const std::vector<LookNode> nodes = {nodeWith(rising, true),
                                         nodeWith(Ramp(0.5f), false, Ramp{}, true)};
    const detail::PackedRamps packed = packRamps(nodes, 3);
    ASSERT_EQ(packed.nodes.size(), 2u);
    EXPECT_EQ(packed.nodes[0][0], (RampDescriptor{2, 0, 1, 3, 6}));
    EXPECT_EQ(packed.nodes[0][1], noRamp);
    EXPECT_EQ(packed.nodes[1][0], (RampDescriptor{1, 9, 0, noTable, 0}));
    EXPECT_EQ(packed.nodes[1][1], (RampDescriptor{0, 12, 0, 3, 12}));
    const std::vector<float> expected = {0.0f, 0.0f, rising.slope(0),
                                         1.0f, 2.0f, rising.slope(1),
                                         0.0f, 1.0f, 2.0f,
                                         0.0f, 0.5f, 0.0f,
                                         1.0f, 1.0f, 1.0f};
    EXPECT_EQ(packed.words, expected);
}

// A point count of 0 leaves just the six key words; a count of 1 adds one sample at word 6.
TEST(PackRamps, TablesNeedACommonPointCount) {
    const std::vector<LookNode> nodes = {nodeWith(linearRamp(1.0f, 3.0f), true)};
    const detail::PackedRamps uneven = packRamps(nodes, 0);
    EXPECT_EQ(uneven.nodes[0][0], (RampDescriptor{2, 0, 0, noTable, 0}));
    EXPECT_EQ(uneven.words.size(), 6u);
    const detail::PackedRamps single = packRamps(nodes, 1);
    EXPECT_EQ(single.nodes[0][0], (RampDescriptor{2, 0, 0, 1, 6}));
    ASSERT_EQ(single.words.size(), 7u);
    EXPECT_EQ(single.words[6], 1.0f) << "a one-point strand reads the ramp at 0";
}

TEST(PackRamps, NoRampsStillGiveOneWord) {
    EXPECT_EQ(packRamps({}, 4).words, std::vector<float>{0.0f});
    const detail::PackedRamps empty = packRamps({LookNode{}}, 4);
    EXPECT_EQ(empty.nodes[0][0], (RampDescriptor{0, 0, 0, noTable, 0}));
    EXPECT_EQ(empty.words, std::vector<float>{0.0f});
}

} // namespace
} // namespace velloran::gpu
