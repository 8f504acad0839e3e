/*
 * Checks how many points the Curl node adds to strands too coarse for their turns, and what the
 * added points carry. Each segment of a strand is split into the same number of parts, so the
 * expected counts are segments times parts plus one. The tests run the whole node on small strands
 * and read the output's point counts, widths and channels.
 */
#include "curlFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(curlPointRefs, AddsPointsWhereTheTurnsOutrunThePoints) {
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, ParamValue>> params;
        std::size_t points;
        uint64_t expected;
    };
    // Randomness 0 keeps the turns evenly spaced, so the expected counts can be worked out by
    // hand.
    const std::vector<std::pair<std::string, ParamValue>> plain = {
        {"frequency", 1.0}, {"randomness", 0.0}, {"tolerance", 0.5}};
    // The extra settings go after the plain ones and are set in that order, so a repeated name
    // such as frequency takes the later value.
    auto with = [&](std::vector<std::pair<std::string, ParamValue>> more) {
        std::vector<std::pair<std::string, ParamValue>> all = plain;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // In the capped case 4.5 turns over 3 segments ask for 5 parts each, 15 in all; a cap of 10
    // allows 10 / 3 = 3 whole parts each, so 9 segments and 10 points. In the last case each of
    // the 4 segments spans half a turn, with a kink at its middle, so a split in two gives 8
    // segments and 9 points. A phase of 0.25 moves those kinks onto the existing points.
    const Case cases[] = {
        {"a whole turn over one segment: 3 segments", plain, 2, 4},
        {"5 a segment capped at maxSegments 10: 3 each, 9 segments",
         with({{"frequency", 4.5}, {"maxSegments", 10LL}}), 4, 10},
        {"tolerance 0 adds nothing", with({{"frequency", 4.5}, {"tolerance", 0.0}}), 4, 4},
        {"maxSegments at the segment count adds nothing",
         with({{"frequency", 4.5}, {"maxSegments", 3LL}}), 4, 4},
        {"zero radius adds nothing", with({{"frequency", 4.5}, {"radius", 0.0}}), 4, 4},
        {"no frequency adds nothing", with({{"frequency", 0.0}}), 4, 4},
        {"few enough a turn adds nothing", with({{"frequency", 0.9}}), 10, 10},
        {"a zigzag with its kinks on the points adds nothing",
         with({{"shape", std::string("zigzag")},
               {"frequency", 2.0},
               {"phaseRandom", 0.0},
               {"phase", 0.25}}),
         5, 5},
        {"a zigzag's kinks between the points are added",
         with({{"shape", std::string("zigzag")}, {"frequency", 2.0}, {"phaseRandom", 0.0}}), 5, 9},
    };
    for (const Case& c : cases) {
        const auto op = curltest::curlNode(c.params);
        const auto out = optest::evaluateOn(*op, curltest::straightStrands(1, c.points));
        EXPECT_EQ(out->strandPointCount(0), c.expected) << c.what;
        // The comparison is exact: adding points must not shift the root at all.
        EXPECT_EQ(out->strandPoints(0)[0], (Vec3f{0, 0, 0})) << c.what << ": the root stays";
    }
}

// One long segment (a whole turn) before two short ones (a tenth each): the long one sets the
// points added to every segment unless the radius is zero at both its ends.
TEST(curlPointRefs, TakesTheSteepestSegmentWithRadiusAtAnEnd) {
    // Zero up to 0.34 covers the long segment because its far end is point 1 of 3 segments, at
    // 0.333 when counted in points. Measured by length that end would lie at 1 / 1.2 = 0.83, where
    // this ramp is no longer zero.
    Ramp flatFirstSegment;
    flatFirstSegment.keys = {{0.0f, 0.0f}, {0.34f, 0.0f}, {1.0f, 1.0f}};
    Ramp flatRoot;
    flatRoot.keys = {{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 1.0f}};
    Ramp rootOnly;
    rootOnly.keys = {{0.0f, 1.0f}, {0.3f, 0.0f}, {1.0f, 0.0f}};
    struct Case {
        const char* what;
        Ramp profile;
        uint64_t expected;
    };
    // With 3 segments, 3 parts each make 10 points and 1 part each leaves the 4 there were.
    const Case cases[] = {
        {"radius at the long segment's far end: 3 segments each", flatRoot, 10},
        {"radius at the long segment's root alone: 3 segments each", rootOnly, 10},
        {"no radius at either end of the long segment: the short ones' 1 each", flatFirstSegment,
         4},
    };
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(7, {{0, 0, 0}, {0, 0, 1}, {0, 0, 1.1f}, {0, 0, 1.2f}},
                       std::vector<float>(4, 0.01f), StrandRoot{});
    for (const Case& c : cases) {
        const auto op = curltest::curlNode(
            {{"frequency", 1.0}, {"randomness", 0.0}, {"tolerance", 0.5}, {"profile", c.profile}});
        EXPECT_EQ(optest::evaluateOn(*op, strands)->strandPointCount(0), c.expected) << c.what;
    }
}

TEST(curlPointRefs, InterpolatesWidthsAndChannelsAtTheAddedPoints) {
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(5, {{0, 0, 0}, {0, 0, 1}}, {0.1f, 0.4f}, StrandRoot{});
    // A strand of one point has no segment to split. It follows the refined strand, so its values
    // must move from index 2 to index 4 in the flat arrays.
    strands->addStrand(6, {{4, 0, 0}}, {0.2f}, StrandRoot{});
    // One value per point over the whole set: 0 and 3 belong to the first strand, 7 to the second.
    strands->addPointChannel("wet", 0.5f) = {0.0f, 3.0f, 7.0f};
    strands->addStrandChannel("tone", 0.25f) = {0.75f, 0.5f};
    const auto op = curltest::curlNode({{"frequency", 1.0}, {"randomness", 0.0}});
    const auto out = optest::evaluateOn(*op, strands);
    ASSERT_EQ(out->strandPointCount(0), 4u);
    EXPECT_EQ(out->strandPointCount(1), 1u);
    const std::vector<float>& widths = out->widths.get();
    const std::vector<float>& wet = *out->pointChannel("wet");
    // The two added points lie at thirds of the segment: widths 0.1 to 0.4 give 0.2 and 0.3, and
    // wet 0 to 3 gives 1 and 2.
    const float expectedWidths[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.2f};
    const float expectedWet[] = {0.0f, 1.0f, 2.0f, 3.0f, 7.0f};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(widths[k], expectedWidths[k], 1e-6f) << k;
        EXPECT_NEAR(wet[k], expectedWet[k], 1e-6f) << k;
    }
    // The channel's default differs from its values, so losing it while rebuilding the channel
    // would show here.
    EXPECT_EQ(out->pointChannelDefault("wet"), 0.5f);
    EXPECT_EQ(*out->strandChannel("tone"), (std::vector<float>{0.75f, 0.5f}));
    EXPECT_EQ(out->ids.get(), strands->ids.get());
    EXPECT_EQ(out->strandPoints(1)[0], (Vec3f{4, 0, 0}));
}

} // namespace
} // namespace velloran
