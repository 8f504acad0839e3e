/*
 * Checks the steps that turn strand samples into a smooth half width for each of 33 stations along
 * a card. halfSpreads measures the raw widths from samples, smoothTwice blurs a profile, and
 * shapeSpreads fills dips, limits the tip and bounds how fast the width may shrink. The profiles
 * are changed in place, so tests that compare against the input keep a copy.
 */
#include "cards/detail/spreadProfile.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using detail::StationValues;

StationValues filled(float value) {
    StationValues v;
    v.fill(value);
    return v;
}

// One pass weighs a station and its neighbours 1, 2, 1 over 4; two passes give 1, 4, 6, 4, 1 over
// 16, which the pulse of 16 turns into whole numbers. Station 1 gets 3 / 4 from the fixed end in
// the first pass, then (3 + 2 x 0.75) / 4 = 1.125.
TEST(SpreadProfile, SmoothingTwiceSpreadsAPulseBinomially) {
    StationValues v{};
    v[5] = 16.0f;
    v[0] = 3.0f;
    detail::smoothTwice(v);
    EXPECT_EQ(v[0], 3.0f) << "end stations keep their values";
    EXPECT_EQ(v[1], 1.125f);
    const float expected[] = {1, 4, 6, 4, 1};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(v[3 + i], expected[i]) << 3 + i;
    EXPECT_EQ(v[8], 0.0f);
}

TEST(SpreadProfile, ShapingFillsDipsCapsTheTipAndTapers) {
    StationValues dip = filled(1.0f);
    dip[10] = 0.0f;
    dip[11] = 0.2f;
    detail::shapeSpreads(dip);
    EXPECT_EQ(dip, filled(1.0f)) << "narrow dips are filled";

    StationValues tip = filled(1.0f);
    tip[30] = 5.0f;
    detail::shapeSpreads(tip);
    EXPECT_EQ(tip, filled(1.0f)) << "the tip is held to the widest of the first 25 stations";

    // Station 11 is the last one at 2, so station 15 is four steps down the slope at 2 - 4 x 0.242
    // = 1.03. The slope uses up the full 2 in 8.25 steps, so the profile is at zero long before
    // station 32.
    StationValues step = filled(0.0f);
    for (std::size_t i = 0; i < 12; ++i)
        step[i] = 2.0f;
    const StationValues given = step;
    detail::shapeSpreads(step);
    for (std::size_t i = 0; i < 33; ++i) {
        EXPECT_GE(step[i], given[i]) << i;
        if (i > 0) {
            EXPECT_GE(step[i], step[i - 1] - 8.0f / 33.0f - 1e-6f) << i;
        }
    }
    EXPECT_NEAR(step[15], 2.0f - 4.0f * 8.0f / 33.0f, 1e-5f) << "shrinks by 4/33 of 2 a station";
    EXPECT_EQ(step[32], 0.0f);
}

TEST(SpreadProfile, HalfSpreadsPerStation) {
    // Samples of one strand at stations 0, 4 and 32, across (x) 0.1, -0.3 and 0.2.
    std::vector<StrandSample> samples{
        {0, {0.1f, 0, 0}}, {4, {-0.3f, 0, 0}}, {4, {0.05f, 0, 0}}, {32, {0.2f, 5, 0}}};
    const std::vector<Vec3f> sides(33, Vec3f{1, 0, 0});
    std::vector<float> lists;
    const StationValues spreads = detail::halfSpreads(samples, sides, 1, lists);
    // A station also takes in the samples one station to either side, by distance along its side
    // vector regardless of sign. So -0.3 at station 4 gives 0.3 at stations 3 to 5, while 2 and 6
    // have no sample in reach and stay 0. The y of 5 in the last sample is at right angles to the
    // side and does not count.
    const std::pair<std::size_t, float> expected[] = {{0, 0.1f}, {1, 0.1f},  {2, 0.0f},
                                                      {3, 0.3f}, {4, 0.3f},  {5, 0.3f},
                                                      {6, 0.0f}, {31, 0.2f}, {32, 0.2f}};
    for (const auto& [station, value] : expected)
        EXPECT_EQ(spreads[station], value) << station;
}

} // namespace
} // namespace velloran
