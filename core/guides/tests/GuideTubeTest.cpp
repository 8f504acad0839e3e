/*
 * Checks the tube built around a guide: its cross-section axes at each point, the separate frame
 * at the root, and the queries that go from profile coordinates to space and back. Most cases run
 * a straight guide up z with x as the frame's up vector, so that the expected axes can be read off
 * directly. The default half-width of 0.1 and the aspect of 1 are built into many of the expected
 * numbers. setUp alters an existing tube, so its tests work on copies and compare them with the
 * original.
 */
#include "guides/GuideTube.h"

#include "guides/TubeProfile.h"
#include "guides/builtinTubeShapes.h"
#include "mesh/tests/expectNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace velloran {
namespace {

using testkit::expectNear;

constexpr float pi = std::numbers::pi_v<float>;

// A straight guide up +z of `count` points and this length.
std::vector<Vec3f> straightGuide(std::size_t count, float length) {
    // Needs a count of at least 2, as it divides by count - 1. Five points over length 1 lie at z
    // = 0, 0.25, 0.5, 0.75 and 1.
    std::vector<Vec3f> points;
    for (std::size_t i = 0; i < count; ++i)
        points.push_back({0, 0, length * static_cast<float>(i) / static_cast<float>(count - 1)});
    return points;
}

// The point vector dies on return, and callers may pass a temporary spec, so the tube has to keep
// whatever it needs from both.
GuideTube tubeAlongZ(const TubeSpec& spec, std::size_t count = 5, float length = 1) {
    const std::vector<Vec3f> points = straightGuide(count, length);
    return GuideTube(points.data(), points.size(), {1, 0, 0}, spec, 1);
}

TEST(GuideTube, FewerThanTwoPointsGiveAnEmptyTube) {
    const Vec3f one{1, 2, 3};
    for (const std::size_t count : {0, 1}) {
        const GuideTube tube(&one, count, {1, 0, 0}, TubeSpec{}, 1);
        EXPECT_TRUE(tube.points.empty());
        EXPECT_TRUE(tube.across.empty());
        EXPECT_EQ(tube.rootRadius, 0.0f);
        // A tube without points has a blend of 1, not 0, the same value that a very short guide is
        // capped at.
        EXPECT_EQ(tube.rootBlend, 1.0f);
    }
}

TEST(GuideTube, AxesFollowTheFramesWidthAspectAndTwist) {
    struct Case {
        const char* what;
        float aspect, twist;
        Vec3f across, perp;
    };
    // A quarter turn takes across from +x to +y and perp from +y to -x. The aspect scales perp
    // alone: 0.1 * 0.5 = 0.05.
    const std::vector<Case> cases = {
        {"plain", 1, 0, {0.1f, 0, 0}, {0, 0.1f, 0}},
        {"a quarter turn", 1, pi / 2, {0, 0.1f, 0}, {-0.1f, 0, 0}},
        {"half height", 0.5f, 0, {0.1f, 0, 0}, {0, 0.05f, 0}},
    };
    for (const Case& c : cases) {
        TubeSpec spec;
        // A list with one value holds for the whole length, so all five points are expected to
        // have the same axes.
        spec.aspect = {c.aspect};
        spec.twist = {c.twist};
        const GuideTube tube = tubeAlongZ(spec);
        ASSERT_EQ(tube.across.size(), 5u) << c.what;
        for (std::size_t i = 0; i < 5; ++i) {
            expectNear(tube.across[i], c.across, 1e-6f, c.what);
            expectNear(tube.perp[i], c.perp, 1e-6f, c.what);
        }
        expectNear(tube.rootAcross, c.across, 1e-6f, c.what);
        EXPECT_EQ(tube.rootAxis, (Vec3f{0, 0, 1})) << c.what;
        EXPECT_FLOAT_EQ(tube.rootHeight, 0.1f * c.aspect) << c.what;
    }
}

TEST(GuideTube, ValuesFollowThePointIndexAndTheScale) {
    TubeSpec spec;
    // Two values spread over three points give 0.1, 0.2 and 0.3; the scale of 2 passed to the tube
    // then doubles them.
    spec.width = {0.1f, 0.3f};
    spec.twist = {0};
    spec.extraTwist = {0, pi};
    const std::vector<Vec3f> points = straightGuide(3, 1);
    const GuideTube tube(points.data(), points.size(), {1, 0, 0}, spec, 2);
    expectNear(tube.across[0], {0.2f, 0, 0}, 1e-6f, "root");
    // Middle point: width 0.2 scaled to 0.4, extra twist pi / 2.
    expectNear(tube.across[1], {0, 0.4f, 0}, 1e-6f, "middle");
    // 0.3 doubled is 0.6, and the extra twist of pi points it along -x.
    expectNear(tube.across[2], {-0.6f, 0, 0}, 1e-5f, "tip");
    EXPECT_FLOAT_EQ(tube.rootRadius, 0.2f);
}

TEST(GuideTube, RootBlendSpansThreeRootRadii) {
    struct Case {
        const char* what;
        float width, length, expected;
    };
    // The blend is three times the larger root half-size over the guide length, kept between 0.001
    // and 1. 0.3 / 10 gives 0.03, 0.3 / 0.2 = 1.5 is cut to 1, and zero width is raised to 0.001.
    const std::vector<Case> cases = {
        {"long guide", 0.1f, 10, 0.03f},
        {"short guide", 0.1f, 0.2f, 1},
        {"no width", 0, 10, 0.001f},
    };
    for (const Case& c : cases) {
        TubeSpec spec;
        spec.width = {c.width};
        EXPECT_FLOAT_EQ(tubeAlongZ(spec, 5, c.length).rootBlend, c.expected) << c.what;
    }
    TubeSpec tall;
    // The half-height becomes 0.1 * 10 = 1, so the blend is 3 / 10.
    tall.aspect = {10};
    EXPECT_FLOAT_EQ(tubeAlongZ(tall, 5, 10).rootBlend, 0.3f); // the root height counts
}

TEST(GuideTube, PointAtBlendsPrecomputedPoints) {
    // The two segments differ in length, so 0.5 landing exactly on the middle point shows that the
    // parameter follows the point index and not the arc length.
    const std::vector<Vec3f> points = {{0, 0, 0}, {0.3f, 0.1f, 1}, {0, 0.7f, 2.5f}};
    const GuideTube tube(points.data(), points.size(), {1, 0, 0}, TubeSpec{}, 1);
    EXPECT_EQ(tube.pointAt(0, 0, 0), points[0]);
    EXPECT_EQ(tube.pointAt(0.5f, 0, 0), points[1]);
    EXPECT_EQ(tube.pointAt(1, 0, 0), points[2]);
    EXPECT_EQ(tube.pointAt(-3, 0, 0), points[0]);
    // NaN counts as the root; other values outside 0 to 1 are clamped to the nearer end.
    EXPECT_EQ(tube.pointAt(std::numeric_limits<float>::quiet_NaN(), 0, 0), points[0]);
    EXPECT_EQ(tube.pointAt(7, 0, 0), points[2]);
    expectNear(tube.pointAt(0.25f, 0, 0), (points[0] + points[1]) * 0.5f, 1e-6f, "quarter");
    const Vec3f offset = tube.pointAt(0.5f, 1, -1);
    expectNear(offset, points[1] + tube.across[1] - tube.perp[1], 1e-6f, "profile offset");
}

TEST(GuideTube, LocalCoordsMeasureInTheRootCrossSection) {
    TubeSpec spec;
    spec.aspect = {0.5f};
    const GuideTube tube = tubeAlongZ(spec);
    // Starts at -1 so that the 0 expected below proves the call wrote to it.
    float axial = -1;
    const ProfilePoint across = tube.localCoords(tube.points[0] + tube.rootAcross, &axial);
    EXPECT_EQ(across, (ProfilePoint{1, 0}));
    EXPECT_EQ(axial, 0.0f);
    const ProfilePoint up = tube.localCoords({0, 0, 2}, &axial);
    EXPECT_EQ(up, (ProfilePoint{0, 0}));
    // The axial part is a plain distance along the root axis, not divided by the tube size and not
    // limited to the guide length of 1.
    EXPECT_EQ(axial, 2.0f);
    const ProfilePoint high = tube.localCoords({0, 0.05f, 0.3f});
    EXPECT_FLOAT_EQ(high.y, 1.0f); // the half-height is 0.05
}

TEST(GuideTube, SetUpTurnsOnlyTheRootFrame) {
    const GuideTube plain = tubeAlongZ(TubeSpec{});
    GuideTube same = plain;
    same.setUp({0, 0, 3});
    EXPECT_EQ(same.rootAcross, plain.rootAcross);
    EXPECT_EQ(same.rootAxis, plain.rootAxis);

    GuideTube turned = plain;
    turned.setUp({2, 0, 0});
    expectNear(turned.rootAxis, {1, 0, 0}, 1e-6f, "axis");
    // The turn that takes z to x takes x to -z and leaves y alone, so across swings down while
    // perp stays.
    expectNear(turned.rootAcross, {0, 0, -0.1f}, 1e-6f, "across");
    expectNear(turned.rootPerp, {0, 0.1f, 0}, 1e-6f, "perp");
    // The axes along the guide, and so pointAt, must not follow the root frame.
    EXPECT_EQ(turned.across, plain.across);
    EXPECT_EQ(turned.pointAt(0.5f, 1, 0), plain.pointAt(0.5f, 1, 0));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The exact opposite of the axis leaves the turning plane undecided, and the others are zero,
    // not finite or too short to give a direction. All of them must keep the old frame.
    for (const Vec3f& ignored : {Vec3f{0, 0, -1}, Vec3f{0, 0, 0}, Vec3f{nan, 0, 1},
                                 Vec3f{inf, 0, 0}, Vec3f{1e-13f, 0, 0}}) {
        GuideTube kept = plain;
        kept.setUp(ignored);
        EXPECT_EQ(kept.rootAxis, plain.rootAxis) << ignored.x << " " << ignored.z;
        EXPECT_EQ(kept.rootAcross, plain.rootAcross) << ignored.x << " " << ignored.z;
    }
    GuideTube empty;
    empty.setUp({1, 0, 0});
    EXPECT_EQ(empty.rootAxis, Vec3f{});
}

TEST(GuideTube, ShapeQueriesReadTheSpecsProfile) {
    const GuideTube round = tubeAlongZ(TubeSpec{});
    EXPECT_EQ(round.radiusAt(0, 0), 1.0f);
    EXPECT_TRUE(round.contains(0.99f, 0));
    // (0.8, 0.8) is about 1.13 from the centre, outside the circle but inside the ribbon further
    // down.
    EXPECT_FALSE(round.contains(0.8f, 0.8f));
    EXPECT_FLOAT_EQ(round.insideWeight(1, 2, 0, 10), 1.0f);
    EXPECT_TRUE(round.corners().empty());

    TubeSpec ribbonSpec;
    ribbonSpec.shape = 1;
    const GuideTube ribbon = tubeAlongZ(ribbonSpec);
    // Compares addresses: the tube refers to the shared built-in profile and holds no copy of it.
    EXPECT_EQ(&ribbon.outline(), &builtinTubeProfile(1));
    EXPECT_EQ(ribbon.corners(), (std::vector<uint64_t>{11, 35, 59, 83}));
    EXPECT_TRUE(ribbon.contains(0.8f, 0.8f));
    // The weight is 0 for a point inside the shape, against 1 for (2, 0) outside the circle above.
    EXPECT_EQ(ribbon.insideWeight(1, 0.8f, 0.8f, 10), 0.0f);
}

} // namespace
} // namespace velloran
