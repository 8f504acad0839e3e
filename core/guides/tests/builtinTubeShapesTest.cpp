/*
 * Checks the four built-in tube outlines through their index: point count, winding, bounds,
 * corners, pole and inradius, then names, control outlines and the queries that take a bare index.
 * Expected values sit in arrays in the order round, ribbon, teardrop, blade, so reordering the
 * shapes breaks several tests at once. An index past the last shape is tested too, and profiles
 * and control outlines answer it differently.
 */
#include "guides/builtinTubeShapes.h"

#include "guides/CustomTubeShape.h"
#include "guides/TubeProfile.h"
#include "guides/outlineQueries.h"
#include "guides/tubeOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Bounding box of an outline. It starts from points[0], so the list must not be empty; both tests
// that use it assert the point count first.
struct BoxOf {
    float xmin, xmax, ymin, ymax;
    explicit BoxOf(const std::vector<ProfilePoint>& points)
        : xmin(points[0].x), xmax(points[0].x), ymin(points[0].y), ymax(points[0].y) {
        for (const ProfilePoint& p : points) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    }
};

TEST(BuiltinTubeShapes, ProfilesHave96AnticlockwisePointsSpanningTheSquare) {
    for (uint64_t index = 0; index < 4; ++index) {
        const TubeProfile& profile = builtinTubeProfile(index);
        // ASSERT rather than EXPECT: a wrong count ends the test before BoxOf reads the first
        // point.
        ASSERT_EQ(profile.points.size(), 96u) << index;
        // The sign of the area carries the winding: positive is anticlockwise.
        EXPECT_GT(outlineArea2(profile.points), 0.0f) << index;
        const BoxOf box(profile.points);
        EXPECT_FLOAT_EQ(box.xmin, -1.0f) << index;
        EXPECT_FLOAT_EQ(box.xmax, 1.0f) << index;
        EXPECT_FLOAT_EQ(box.ymin, -1.0f) << index;
        EXPECT_FLOAT_EQ(box.ymax, 1.0f) << index;
        EXPECT_TRUE(outlineIsSimple(profile.points)) << index;
    }
}

TEST(BuiltinTubeShapes, CornersAreFoundByDirection) {
    // Indices into the 96 points. The ribbon's corners are 24 apart, a quarter turn each; the
    // blade's two tips are 48 apart, on opposite sides. The round shape has none.
    const std::vector<std::vector<uint64_t>> corners = {{}, {11, 35, 59, 83}, {0}, {0, 48}};
    for (uint64_t index = 0; index < 4; ++index)
        EXPECT_EQ(builtinTubeProfile(index).corners, corners[index]) << index;
    EXPECT_EQ(builtinTubeProfile(2).points[0], (ProfilePoint{0, 1})); // the teardrop's tip
}

TEST(BuiltinTubeShapes, PolesComeFromTheSearchExceptRound) {
    struct Case {
        ProfilePoint pole;
        float inradius;
    };
    // For the teardrop, -0.148 - 0.851 = -0.999: the largest inner circle sits low and all but
    // touches the bottom of the square at y = -1.
    const std::vector<Case> cases = {
        {{0, 0}, 1.0f}, {{0, 0}, 1.0f}, {{0, -0.148f}, 0.851f}, {{0, 0}, 0.866f}};
    for (uint64_t index = 0; index < 4; ++index) {
        const TubeProfile& profile = builtinTubeProfile(index);
        EXPECT_NEAR(profile.pole.x, cases[index].pole.x, 3e-3f) << index;
        EXPECT_NEAR(profile.pole.y, cases[index].pole.y, 3e-3f) << index;
        EXPECT_NEAR(profile.inradius, cases[index].inradius, 2e-3f) << index;
    }
    // Round is not searched: its values are exact.
    EXPECT_EQ(builtinTubeProfile(0).pole, (ProfilePoint{0, 0}));
    EXPECT_EQ(builtinTubeProfile(0).inradius, 1.0f);
    // The others are the search's own best: the depth there is 1.
    EXPECT_EQ(outlineDepth(builtinTubeProfile(2), false, builtinTubeProfile(2).pole.x,
                           builtinTubeProfile(2).pole.y),
              1.0f);
}

TEST(BuiltinTubeShapes, IndicesPastTheTableAreRound) {
    // Compares addresses, so index 7 must return the very same profile object as index 0, not an
    // equal copy.
    EXPECT_EQ(&builtinTubeProfile(7), &builtinTubeProfile(0));
    EXPECT_EQ(builtinTubeShapeName(7), "round");
    EXPECT_EQ(builtinTubeShapeNames(),
              (std::vector<std::string>{"round", "ribbon", "teardrop", "blade"}));
    // Index 9 is measured as round: 1 - 0.5 = 0.5.
    EXPECT_EQ(builtinTubeDepth(9, 0.5f, 0), 0.5f);
}

TEST(BuiltinTubeShapes, NamesMatchExactly) {
    for (uint8_t index = 0; index < 4; ++index) {
        // 9 is no shape's index, so a lookup that returns true without writing its result fails
        // the next check.
        uint8_t found = 9;
        EXPECT_TRUE(builtinTubeShape(builtinTubeShapeName(index), &found));
        EXPECT_EQ(found, index);
    }
    // Shared by the three failing lookups (wrong case, trailing space, empty name): none of them
    // may write to it.
    uint8_t untouched = 9;
    EXPECT_FALSE(builtinTubeShape("Round", &untouched));
    EXPECT_FALSE(builtinTubeShape("blade ", &untouched));
    EXPECT_FALSE(builtinTubeShape("", &untouched));
    EXPECT_EQ(untouched, 9);
}

TEST(BuiltinTubeShapes, ControlOutlinesAreFittedValidCustomShapes) {
    // Point count and smooth flag per shape; the blade alone is not smooth.
    const std::vector<std::pair<std::size_t, bool>> expected = {
        {8, true}, {16, true}, {12, true}, {16, false}};
    for (uint64_t index = 0; index < 4; ++index) {
        const TubeControlOutline outline = builtinTubeControlOutline(index);
        ASSERT_EQ(outline.points.size(), expected[index].first) << index;
        EXPECT_EQ(outline.smooth, expected[index].second) << index;
        const BoxOf box(outline.points);
        EXPECT_FLOAT_EQ(box.xmin, -1.0f) << index;
        EXPECT_FLOAT_EQ(box.ymax, 1.0f) << index;
        // A user starting from a built-in outline gets a valid shape.
        EXPECT_NO_THROW(makeCustomTubeShape("copy", outline.points, outline.smooth)) << index;
    }
    // Index 4 is the first past the table. Unlike the profile lookup, this does not fall back to
    // round but gives an empty outline.
    const TubeControlOutline none = builtinTubeControlOutline(4);
    EXPECT_TRUE(none.points.empty());
    EXPECT_TRUE(none.smooth);
}

TEST(BuiltinTubeShapes, BareIndexQueriesUseTheShapesProfile) {
    EXPECT_EQ(builtinTubeDepth(0, 0, 0), 1.0f);
    EXPECT_TRUE(builtinTubeContains(3, 0, 0.9f));     // the blade is tall in its middle
    EXPECT_FALSE(builtinTubeContains(3, 0.9f, 0.9f)); // and thin at its tips
    EXPECT_TRUE(builtinTubeContains(1, 0.9f, 0.9f));  // the ribbon's corners are nearly square
    // With aspect 1 and limit 10, the point (2, 0) lies 2 - 1 = 1 outside the unit circle.
    EXPECT_FLOAT_EQ(builtinTubeDistanceOutside(0, 1, 2, 0, 10), 1.0f);
    for (uint64_t seed = 0; seed < 50; ++seed) {
        const ProfilePoint p = builtinTubeRandomPoint(2, seed);
        // A depth of 0 or more means inside or on the outline.
        EXPECT_GE(builtinTubeDepth(2, p.x, p.y), 0.0f) << seed;
    }
}

} // namespace
} // namespace velloran
