/*
 * Checks how a name, a list of 2D points and a smooth flag become a tube shape. Bad input must be
 * refused with an exact message, and the tables also fix which rule wins when an input breaks
 * several. Accepted points must come back anticlockwise, without repeats and fitted to the square.
 * The tests compare two outlines of the same shape: the control points in points and the sampled
 * ones in profile. Many start from squareOutline, which is already in that normal form, so with
 * straight edges it must come back unchanged.
 */
#include "guides/CustomTubeShape.h"

#include "guides/outlineQueries.h"
#include "guides/tubeOutline.h"
#include "strands/hash.h"

#include "guides/tests/squareOutline.h"
#include "mesh/tests/invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace velloran {
namespace {

using testkit::invalidArgumentMessage;
using testkit::squareOutline;

// Marks the table rows that must be accepted: it has to equal what invalidArgumentMessage gives
// when the call throws nothing.
constexpr char okMarker[] = "<no std::invalid_argument>";

// The angle grows from 0, so the points run anticlockwise from (radius, 0). It is computed in
// double and narrowed last; n = 0 gives an empty list.
std::vector<ProfilePoint> regularPolygon(int n, float radius = 1.0f) {
    std::vector<ProfilePoint> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        points.push_back(
            {radius * static_cast<float>(std::cos(a)), radius * static_cast<float>(std::sin(a))});
    }
    return points;
}

TEST(CustomTubeShape, NameRulesInTheirOrder) {
    const std::string sixtyFour(64, 'a');
    // Rows that break two rules fix the order: 65 slashes are both too long and made of a refused
    // character, and the length message wins. A space is an allowed character, so " leaf" gets as
    // far as the rule on ends. "Round" passes where "round" does not, so built-in names are
    // matched by case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "a tube shape needs a name"},
        {sixtyFour, okMarker},
        {sixtyFour + "a", "tube shape names: 64 characters at most"},
        {std::string(65, '/'), "tube shape names: 64 characters at most"},
        {"a/b", "tube shape 'a/b': letters, digits, spaces, '_', '-' and '.' only"},
        {"caf\xc3\xa9", "tube shape 'caf\xc3\xa9': letters, digits, spaces, '_', '-' and '.' only"},
        {" leaf", "tube shape ' leaf': no spaces at the ends"},
        {"leaf ", "tube shape 'leaf ': no spaces at the ends"},
        {"Round", okMarker},
        {"my leaf_2-b.c", okMarker},
        {"round", "'round' is a built-in tube shape: pick another name"},
        {"blade", "'blade' is a built-in tube shape: pick another name"},
    };
    for (const auto& [name, message] : cases)
        EXPECT_EQ(invalidArgumentMessage([&] { checkTubeShapeName(name); }), message) << name;
}

TEST(CustomTubeShape, PointRulesInTheirOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<ProfilePoint> tooMany = regularPolygon(65);
    // Breaks the rule on numbers too, so the row shows that the count is tested before the values.
    tooMany[3].x = nan;
    // An outer arc and, back along it, an inner one at about 0.6 of its size, open to the right.
    // The bounds run from -1 to 0.5 in x, so their middle is (-0.25, 0), which lies in the hollow
    // right of the inner arc's tip at x = -0.6. No edges cross, so only the centre rule can refuse
    // it.
    const std::vector<ProfilePoint> crescent = {
        {0.5f, 0.866f}, {-0.5f, 0.866f}, {-1, 0},    {-0.5f, -0.866f}, {0.5f, -0.866f},
        {0.3f, -0.52f}, {-0.3f, -0.52f}, {-0.6f, 0}, {-0.3f, 0.52f},   {0.3f, 0.52f}};
    struct Case {
        const char* what;
        std::string name;
        std::vector<ProfilePoint> points;
        bool smooth;
        std::string message;
    };
    // The near duplicate has three points, but the last two are 0.00001 apart and count as one,
    // leaving too few. The bow tie's signed area is 0, as its two halves cancel, yet it must be
    // reported as crossing itself and not as lying on a line.
    const std::vector<Case> cases = {
        {"a bad name first",
         "a/b",
         {{0, 0}},
         true,
         "tube shape 'a/b': letters, digits, spaces, '_', '-' and '.' only"},
        {"65 points", "x", tooMany, true, "tube shape 'x': 64 points at most"},
        {"a NaN", "x", {{0, 0}, {1, nan}, {0, 1}}, true, "tube shape 'x': points must be numbers"},
        {"an infinity",
         "x",
         {{0, 0}, {1, 0}, {0, std::numeric_limits<float>::infinity()}},
         true,
         "tube shape 'x': points must be numbers"},
        {"two points", "x", {{0, 0}, {1, 1}}, true, "tube shape 'x': at least 3 points, apart"},
        {"a near duplicate",
         "x",
         {{0, 0}, {1, 0}, {1, 0.00001f}},
         false,
         "tube shape 'x': at least 3 points, apart"},
        {"no points", "x", {}, true, "tube shape 'x': at least 3 points, apart"},
        {"on a line",
         "x",
         {{0, 0}, {1, 0}, {2, 0}},
         false,
         "tube shape 'x': the points lie on a line; give the outline width and height"},
        {"a bow tie",
         "x",
         {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}},
         false,
         "tube shape 'x': the outline crosses itself; move the points so its edges don't cross"},
        {"a crescent", "x", crescent, false,
         "tube shape 'x': the outline must enclose its center (the guide runs through it); keep "
         "the middle of the square inside the shape"},
        {"a square", "x", squareOutline, false, okMarker},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invalidArgumentMessage([&] { makeCustomTubeShape(c.name, c.points, c.smooth); }),
                  c.message)
            << c.what;
}

TEST(CustomTubeShape, ClockwiseOutlinesComeBackAnticlockwise) {
    // Runs (-1, 1), (1, 1), (1, -1), (-1, -1). The comparison below is element by element, so the
    // shape must reverse the whole list, first point included, and not just the winding.
    const std::vector<ProfilePoint> clockwise(squareOutline.rbegin(), squareOutline.rend());
    const auto shape = makeCustomTubeShape("box", clockwise, false);
    EXPECT_EQ(shape->points, squareOutline);
    EXPECT_GT(outlineArea2(shape->points), 0.0f);
    EXPECT_GT(outlineArea2(shape->profile.points), 0.0f);
}

TEST(CustomTubeShape, RepeatedClosingPointsAndNearDuplicatesAreDropped) {
    std::vector<ProfilePoint> closed = squareOutline;
    closed.push_back(squareOutline[0]);
    // Lands right after (1, -1) and only 0.00001 from it. The result must equal the square in
    // order and value, so the earlier point of each close pair is the one kept.
    closed.insert(closed.begin() + 2, {1.0f, -1.0f + 1e-5f});
    EXPECT_EQ(makeCustomTubeShape("box", closed, false)->points, squareOutline);
}

TEST(CustomTubeShape, ControlPointsAreFittedSoTheOutlineSpansTheSquare) {
    // Four wide, one high and far from the origin. Each axis is fitted on its own: x = 10 gives
    // (10 - 12) / 2 = -1 and y = 20 gives (20 - 20.5) / 0.5 = -1.
    const std::vector<ProfilePoint> rectangle = {{10, 20}, {14, 20}, {14, 21}, {10, 21}};
    EXPECT_EQ(makeCustomTubeShape("wide", rectangle, false)->points, squareOutline);
    // A smooth outline bulges past its control points: those end up inside the square.
    const auto smooth = makeCustomTubeShape("soft", rectangle, true);
    float lo = 0, hi = 0;
    for (const ProfilePoint& p : smooth->profile.points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_NEAR(lo, -1.0f, 0.02f);
    EXPECT_NEAR(hi, 1.0f, 0.02f);
    EXPECT_LT(std::fabs(smooth->points[0].x), 1.0f);
}

TEST(CustomTubeShape, CornersFollowTheTurnThreshold) {
    struct Case {
        const char* what;
        std::vector<ProfilePoint> points;
        bool smooth;
        std::size_t corners;
    };
    // A square turns by 90 degrees at each point and a 12-gon by 360 / 12 = 30. Smoothing keeps
    // the first as corners and rounds off the second, so the threshold lies between them; straight
    // outlines keep every point as a corner.
    const std::vector<Case> cases = {
        {"square, straight", squareOutline, false, 4},
        {"square, smooth", squareOutline, true, 4},
        {"12-gon, straight", regularPolygon(12), false, 12},
        {"12-gon, smooth", regularPolygon(12), true, 0},
    };
    for (const Case& c : cases) {
        const auto shape = makeCustomTubeShape("s", c.points, c.smooth);
        const TubeProfile& profile = shape->profile;
        // The sample count stays 96 whether there are 4 control points or 12. The corners are
        // indices into these samples.
        ASSERT_EQ(profile.points.size(), 96u) << c.what;
        ASSERT_EQ(profile.corners.size(), c.corners) << c.what;
        EXPECT_TRUE(std::is_sorted(profile.corners.begin(), profile.corners.end())) << c.what;
        // Every corner is a control point moved onto the profile exactly.
        for (const uint64_t k : profile.corners)
            EXPECT_NE(std::find(shape->points.begin(), shape->points.end(), profile.points[k]),
                      shape->points.end())
                << c.what << " corner " << k;
    }
}

TEST(CustomTubeShape, HashFoldsPointsAndSmoothButNotTheName) {
    const auto shape = makeCustomTubeShape("box", squareOutline, false);
    // Rebuilds the hash step by step, x before y for each point, so a change to the seed or the
    // order of folding has to be made here as well.
    uint64_t expected = hashCombine(hashMix(4), uint64_t{2});
    for (const ProfilePoint& p : squareOutline)
        expected = hashCombine(hashCombine(expected, p.x), p.y);
    EXPECT_EQ(shape->hash, expected);
    // Shapes that differ only in name share a hash, so it cannot tell two names apart.
    EXPECT_EQ(makeCustomTubeShape("other", squareOutline, false)->hash, shape->hash);
    EXPECT_NE(makeCustomTubeShape("box", squareOutline, true)->hash, shape->hash);
    EXPECT_EQ(shape->name, "box");
    EXPECT_FALSE(shape->smooth);
}

TEST(CustomTubeShape, ProfileHasItsPoleInside) {
    const auto shape = makeCustomTubeShape("hex", regularPolygon(6), true);
    const TubeProfile& profile = shape->profile;
    EXPECT_GT(profile.inradius, 0.5f);
    // Depth is exactly 1 at the pole, whatever the inradius, and positive at the centre, which
    // need not be the pole.
    EXPECT_EQ(outlineDepth(profile, false, profile.pole.x, profile.pole.y), 1.0f);
    EXPECT_GT(outlineDepth(profile, false, 0, 0), 0.0f);
}

} // namespace
} // namespace velloran
