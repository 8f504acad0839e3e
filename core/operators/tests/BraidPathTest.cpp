/*
 * Checks how a guide turns into a braid path: resampled points with a frame at each, an up
 * direction taken from the scalp if there is one, and a weave position that follows the crossings
 * profile. buildBraidPath produces the path, or an empty result for a guide without length.
 * weaveAt then reads the weave position at a distance along it and has to be given the profile the
 * path was built with.
 */
#include "operators/braid/BraidPath.h"

#include "braidFixtures.h"
#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(BraidPath, ResamplesTheGuideToAtLeast64PointsWithFramesUpTheScalp) {
    struct Case {
        std::size_t guidePoints;
        std::size_t pathPoints;
    };
    // Four path points per guide point, but at least 64: 100 guide points give 400, while 10 would
    // give only 40 and are raised to 64.
    for (const Case c : {Case{2, 64}, Case{10, 64}, Case{100, 400}}) {
        const Guide guide = braidtest::straightGuide(7, {0, 0, 0}, {2, 0, 0}, c.guidePoints);
        const auto path = buildBraidPath(guide, nullptr, Ramp(1.0f));
        ASSERT_TRUE(path) << c.guidePoints;
        EXPECT_EQ(path->points.size(), c.pathPoints) << c.guidePoints;
        EXPECT_EQ(path->frames.size(), c.pathPoints) << c.guidePoints;
        EXPECT_NEAR(path->length, 2.0f, 1e-5f);
        EXPECT_EQ(path->id, 7u);
        EXPECT_EQ(path->root.x, 0.0f);
        // Without a scalp the up direction is a perpendicular of the first segment.
        EXPECT_NEAR(dot(path->frames[0].normal, Vec3f{1, 0, 0}), 0.0f, 1e-6f);
    }
    for (const Guide& unusable : {braidtest::straightGuide(1, {0, 0, 0}, {0, 0, 0}, 5),
                                  braidtest::straightGuide(2, {1, 2, 3}, {1, 2, 3}, 1)})
        EXPECT_FALSE(buildBraidPath(unusable, nullptr, Ramp(1.0f))) << unusable.id;
}

TEST(BraidPath, TakesItsUpFromTheScalpUnlessTheGuideRisesAlongTheNormal) {
    // A flat scalp facing +z.
    const auto scalp =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{-5, -5, 0}, {5, -5, 0}, {-5, 5, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    const Guide along = braidtest::straightGuide(1, {0, 0, 0}, {1, 0, 0}, 4);
    const auto lying = buildBraidPath(along, scalp.get(), Ramp(1.0f));
    ASSERT_TRUE(lying);
    EXPECT_NEAR(lying->frames[0].normal.z, 1.0f, 1e-6f) << "root names no triangle: closest";
    Guide rooted = along;
    // Names triangle 0 outright, so the normal comes from the strand root and not from a
    // closest-point search.
    rooted.root = StrandRoot{0, 0.25f, 0.25f};
    EXPECT_NEAR(buildBraidPath(rooted, scalp.get(), Ramp(1.0f))->frames[0].normal.z, 1.0f, 1e-6f);
    // This guide runs parallel to the scalp normal, so nothing of the normal is left at right
    // angles to the path to serve as up.
    const Guide rising = braidtest::straightGuide(2, {0, 0, 0}, {0, 0, 1}, 4);
    const auto up = buildBraidPath(rising, scalp.get(), Ramp(1.0f));
    EXPECT_NEAR(up->frames[0].normal.z, 0.0f, 1e-6f) << "falls back to a perpendicular";
    EXPECT_NEAR(length(up->frames[0].normal), 1.0f, 1e-6f);
}

TEST(BraidPath, RunsTheWeaveByTheCrossingsProfile) {
    const Guide guide = braidtest::straightGuide(1, {0, 0, 0}, {0, 0, 3}, 10);
    const auto plain = buildBraidPath(guide, nullptr, Ramp(1.0f));
    // A flat profile of 1 needs no table: weaveAt hands back the distance unchanged, hence the
    // exact comparison below.
    EXPECT_TRUE(plain->weave.empty());
    EXPECT_EQ(plain->weaveAt(1.25f, Ramp(1.0f)), 1.25f);

    const auto doubled = buildBraidPath(guide, nullptr, Ramp(2.0f));
    ASSERT_EQ(doubled->weave.size(), 64u);
    for (const float x : {0.0f, 0.7f, 2.9f})
        EXPECT_NEAR(doubled->weaveAt(x, Ramp(2.0f)), 2.0f * x, 1e-4f) << x;
    // Past the end the profile's end value carries it on.
    EXPECT_NEAR(doubled->weaveAt(4.0f, Ramp(2.0f)), 8.0f, 1e-4f);

    // Negative over the second half: the weave holds still there.
    Ramp stop;
    stop.linear = true;
    // The rate is 1 over the first 1.5 units of the 3-unit path and counts as 0 after that, so the
    // weave ends near 1.5. The tolerance of 0.03 allows for the step falling between two samples,
    // which are 3 / 63 = 0.048 apart.
    stop.keys = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.5001f, -1.0f}, {1.0f, -1.0f}};
    const auto held = buildBraidPath(guide, nullptr, stop);
    ASSERT_FALSE(held->weave.empty());
    EXPECT_NEAR(held->weave.back(), held->weaveAt(1.6f, stop), 1e-6f);
    EXPECT_NEAR(held->weave.back(), 1.5f, 0.03f);
}

TEST(BraidPath, FlatRampsHoldOneValueExactly) {
    Ramp none;
    none.keys.clear();
    EXPECT_TRUE(isFlatRamp(none));
    EXPECT_TRUE(isFlatRamp(Ramp(2.0f)));
    Ramp two;
    two.keys = {{0.0f, 2.0f}, {1.0f, 2.0f}};
    EXPECT_TRUE(isFlatRamp(two));
    // The comparison is exact, with no tolerance, so even this small difference makes the ramp not
    // flat.
    two.keys[1].value = 2.0001f;
    EXPECT_FALSE(isFlatRamp(two));
    // NaN does not equal itself, so even a single key fails to count as one value.
    two.keys = {{0.0f, std::nanf("")}};
    EXPECT_FALSE(isFlatRamp(two));
}

} // namespace
} // namespace velloran
