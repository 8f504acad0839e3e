/*
 * Checks how strands are gathered into feathers by their featherId channel and root, and how one
 * strand of each is picked as its shaft. collectFeathers returns the groups and also marks their
 * strands in the caller's taken vector, so the tests look at both. Strands whose id is not usable
 * stay unmarked and belong to no group.
 */
#include "cards/collectFeathers.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

using namespace fixtures;

std::vector<Vec3f> upward(float x, int points = 8) {
    return line({x, 0.0f, 0.0f}, {x, 1.0f, 0.0f}, points);
}

TEST(CollectFeathers, WithoutFeatherIdsThereAreNoFeathers) {
    // Without the channel the vector must come back as it went in, with neither its length nor its
    // entries changed.
    std::vector<uint8_t> taken{0, 7};
    EXPECT_TRUE(collectFeathers(fixtures::flatClump(), taken).empty());
    EXPECT_EQ(taken, (std::vector<uint8_t>{0, 7}));
}

TEST(CollectFeathers, FeatherIdsRoundToWholeNumbersOfZeroOrMore) {
    struct Case {
        float id;
        bool feather;
    };
    // Halves round away from zero: -0.5 becomes -1 and is refused, while -0.4 becomes 0 and
    // counts. NaN, infinity and a number as large as 1e30 are refused as well.
    const Case cases[] = {{-0.4f, true},  {-0.5f, false},
                          {kNaN, false},  {0.49f, true},
                          {3.5f, true},   {-7.0f, false},
                          {1e30f, false}, {-std::numeric_limits<float>::infinity(), false}};
    StrandBuilder builder;
    // The strand's index serves as its u, which gives each strand its own root. Otherwise -0.4 and
    // 0.49, which both round to 0, would merge into one feather and the count below would be too
    // small.
    for (const Case& c : cases)
        builder.add(upward(0.0f), {{"featherId", c.id}},
                    {0, static_cast<float>(builder.count()), 0.0f});
    const StrandSet strands = builder.build();
    // Starts empty and must be grown to one entry per strand.
    std::vector<uint8_t> taken;
    const std::vector<FeatherGroup> feathers = collectFeathers(strands, taken);
    ASSERT_EQ(taken.size(), strands.strandCount());
    std::size_t expected = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(taken[i] != 0, cases[i].feather) << cases[i].id;
        expected += cases[i].feather ? 1 : 0;
    }
    EXPECT_EQ(feathers.size(), expected);
}

TEST(CollectFeathers, AFeatherIsOneNumberOnOneRootInOrderOfItsFirstStrand) {
    StrandBuilder builder;
    builder.add(upward(0.0f), {{"featherId", 4.0f}}, {2, 0.1f, 0.2f});  // feather 0
    builder.add(upward(1.0f), {{"featherId", 4.0f}}, {2, 0.1f, 0.3f});  // feather 1: other v
    builder.add(upward(2.0f), {{"featherId", 1.0f}}, {2, 0.1f, 0.2f});  // feather 2
    builder.add(upward(3.0f), {{"featherId", 4.0f}}, {2, 0.1f, 0.2f});  // feather 0
    builder.add(upward(4.0f), {{"featherId", 4.0f}}, {3, 0.1f, 0.2f});  // feather 3: other face
    builder.add(upward(5.0f), {{"featherId", 4.0f}}, {-1, 0.5f, 0.5f}); // off the scalp: u, v 0
    builder.add(upward(6.0f), {{"featherId", 4.0f}}, {-1, 0.9f, 0.1f}); // the same feather
    builder.add(upward(7.0f), {{"featherId", 4.0f}}, {2, kNaN, 0.2f});  // NaN equals NaN
    builder.add(upward(8.0f), {{"featherId", 4.0f}}, {2, kNaN, 0.2f});
    builder.add(upward(9.0f), {{"featherId", -1.0f}});
    std::vector<uint8_t> taken(10, 0);
    const std::vector<FeatherGroup> feathers = collectFeathers(builder.build(), taken);
    ASSERT_EQ(feathers.size(), 6u);
    // Groups are ordered by their lowest strand, and members need not be adjacent: strand 3 joins
    // strand 0 although two other feathers start between them.
    const std::vector<std::vector<uint64_t>> expected{{0, 3}, {1}, {2}, {4}, {5, 6}, {7, 8}};
    for (std::size_t f = 0; f < feathers.size(); ++f) {
        EXPECT_EQ(feathers[f].strandIndices, expected[f]) << f;
        EXPECT_EQ(feathers[f].shaft, -1) << "no isShaft channel";
    }
    EXPECT_EQ(taken, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

TEST(CollectFeathers, TheFirstUsableShaftStrandIsTheShaft) {
    StrandBuilder builder;
    // Gives the strands that name no featherId the number 0, so all six form one feather.
    builder.fill("featherId", 0.0f);
    builder.add(upward(0.0f));
    builder.add(upward(1.0f, 1), {{"isShaft", 1.0f}}); // one point: no shaft
    builder.add(line({}, {}, 3), {{"isShaft", 1.0f}}); // no length: no shaft
    builder.add(upward(3.0f), {{"isShaft", 0.5f}});    // not above 0.5
    builder.add(upward(4.0f), {{"isShaft", 0.9f}});    // the shaft
    builder.add(upward(5.0f), {{"isShaft", 1.0f}});    // a second one: a barb
    std::vector<uint8_t> taken;
    const std::vector<FeatherGroup> feathers = collectFeathers(builder.build(), taken);
    ASSERT_EQ(feathers.size(), 1u);
    // Strands 1 and 2 are flagged but unusable, and 3 sits exactly on the threshold, so the choice
    // falls to 4. Those passed over remain members, hence six strands.
    EXPECT_EQ(feathers[0].shaft, 4);
    EXPECT_EQ(feathers[0].strandIndices.size(), 6u);
}

} // namespace
} // namespace velloran
