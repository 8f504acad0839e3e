/*
 * Checks how colours and wetness are read from the named channels of a strand set. Strand colours
 * come from the three colour channels if these are complete, else from melanin, and the result is
 * empty if neither fits. Point colours have no such second source. Wetness is returned as a
 * pointer to the chosen channel, with a flag that tells whether it holds a value per point or per
 * strand.
 */
#include "strands/LookChannels.h"

#include "strandFixtures.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"
#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran {
namespace {

// Two strands of 2 and 3 points.
StrandSet twoStrands() { return testkit::indexedStrands({2, 3}); }

TEST(LookChannels, StrandColoursAndTheirFallbacks) {
    struct Case {
        const char* name;
        std::function<void(StrandSet&)> setUp;
        std::vector<Vec3f> expected;
    };
    // A channel counts only if it has one value per strand, here two; rows with fewer values test
    // the fallback. Missing or short redness is taken as 0.2, so melanin 0.35 alone gives the
    // default hair colour, and melanin 0 gives white. The complete colour channels win although
    // melanin is there too.
    const Case cases[] = {
        {"no channels", [](StrandSet&) {}, {}},
        {"colour channels",
         [](StrandSet& s) {
             s.addStrandChannel("colorR", 0) = {0.1f, 0.2f};
             s.addStrandChannel("colorG", 0) = {0.3f, 0.4f};
             s.addStrandChannel("colorB", 0) = {0.5f, 0.6f};
             s.addStrandChannel("melanin", 0) = {1, 1};
         },
         {{0.1f, 0.3f, 0.5f}, {0.2f, 0.4f, 0.6f}}},
        {"no blue falls back to melanin",
         [](StrandSet& s) {
             s.addStrandChannel("colorR", 0) = {0.1f, 0.2f};
             s.addStrandChannel("colorG", 0) = {0.3f, 0.4f};
             s.addStrandChannel("melanin", 0) = {0.35f, 0};
         },
         {defaultHairColor(), {1, 1, 1}}},
        {"a short blue falls back to melanin",
         [](StrandSet& s) {
             s.addStrandChannel("colorR", 0) = {0.1f, 0.2f};
             s.addStrandChannel("colorG", 0) = {0.3f, 0.4f};
             s.addStrandChannel("colorB", 0) = {0.5f};
             s.addStrandChannel("melanin", 0) = {0.35f, 0.35f};
             s.addStrandChannel("melaninRedness", 0) = {0.2f, 1};
         },
         {defaultHairColor(), hairColor(0.35f, 1, {1, 1, 1})}},
        {"short redness is ignored",
         [](StrandSet& s) {
             s.addStrandChannel("melanin", 0) = {0.35f, 0.8f};
             s.addStrandChannel("melaninRedness", 0) = {1};
         },
         {defaultHairColor(), hairColor(0.8f, 0.2f, {1, 1, 1})}},
        {"short melanin", [](StrandSet& s) { s.addStrandChannel("melanin", 0) = {0.3f}; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrandSet set = twoStrands();
        c.setUp(set);
        const std::vector<Vec3f> colors = strandHairColors(set);
        // The sizes have to match before the loop indexes both lists, so this check ends the test
        // on a mismatch.
        ASSERT_EQ(colors.size(), c.expected.size());
        const std::vector<Vec3f> visible = strandVisibleColors(set);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            EXPECT_TRUE(vec3Near(colors[i], c.expected[i], 1e-6f)) << i;
            EXPECT_EQ(visible[i], visibleHairColor(colors[i])) << i;
        }
    }
}

TEST(LookChannels, PointColoursHaveNoPigmentFallback) {
    StrandSet set = twoStrands();
    set.addStrandChannel("melanin", 0) = {0.5f, 0.5f};
    EXPECT_TRUE(pointHairColors(set).empty());
    set.addPointChannel("colorR", 0.25f);
    set.addPointChannel("colorG", 0.5f);
    set.addPointChannel("colorB", 1);
    const std::vector<Vec3f> colors = pointHairColors(set);
    // The strands have 2 + 3 points, hence five colours.
    EXPECT_EQ(colors, std::vector<Vec3f>(5, Vec3f{0.25f, 0.5f, 1}));
    EXPECT_EQ(pointVisibleColors(set), toVisibleColors(colors));
    // One channel with a value too few discards the whole result, and the strand melanin set above
    // does not step in.
    set.mutablePointChannel("colorG")->pop_back();
    EXPECT_TRUE(pointHairColors(set).empty());
}

TEST(LookChannels, WetnessPrefersAFittingPointChannel) {
    StrandSet set = twoStrands();
    bool perPoint = true;
    EXPECT_EQ(wetnessChannel(set, perPoint), nullptr);
    set.addStrandChannel("wetness", 0.5f);
    // Four values for five points do not fit, so the strand channel is chosen and the flag, true
    // until now, has to be cleared.
    set.addPointChannel("wetness", 0.25f).pop_back();
    EXPECT_EQ(wetnessChannel(set, perPoint), set.strandChannel("wetness"));
    EXPECT_FALSE(perPoint);
    set.addPointChannel("wetness", 0.25f);
    // Comparing pointers proves that the channel itself is returned and not a copy. The strand
    // channel still exists, so a fitting point channel takes precedence.
    EXPECT_EQ(wetnessChannel(set, perPoint), set.pointChannel("wetness"));
    EXPECT_TRUE(perPoint);
}

} // namespace
} // namespace velloran
