/*
 * Checks the roll angles that turn a flat tube's broad side onto a nearby scalp. Each test lays a
 * guide over a flat floor, builds its frames from a chosen starting normal and passes both to
 * scalpRoll. The result holds one angle per point, or is empty when no roll is needed, so callers
 * must handle both sizes.
 */
#include "guides/scalpRoll.h"

#include "guides/TubeSpec.h"
#include "guides/tests/hierarchyFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

using testkit::twoTriangleFloor;

// Five points along +x at height z over x = 0 .. 1.
std::vector<Vec3f> level(float z) {
    std::vector<Vec3f> points;
    for (int i = 0; i < 5; ++i)
        points.push_back({0.25f * static_cast<float>(i), 0.0f, z});
    return points;
}

// Aspect 0.3 makes the tube much wider than tall, so it has a flat side to turn; the width stays
// at its default.
TubeSpec ribbonSpec() {
    TubeSpec tube;
    tube.shape = 1;
    tube.aspect = {0.3f};
    return tube;
}

TEST(scalpRoll, TurnsTheFlatSideOntoTheScalp) {
    const ScalpMesh scalp = twoTriangleFloor();
    const std::vector<Vec3f> points = level(0.01f);
    // U up, S = T x U = -y: the profile's y axis starts across the scalp.
    const auto frames = strandFrames(points.data(), points.size(), {0, 0, 1});
    const std::vector<float> roll = scalpRoll(points, frames, ribbonSpec(), scalp, 1.0f);
    ASSERT_EQ(roll.size(), 5u);
    for (std::size_t i = 0; i < roll.size(); ++i) {
        EXPECT_NEAR(roll[i], -std::numbers::pi_v<float> / 2, 1e-6f) << i;
        // The profile's y axis, (-sin, cos) in (U, S), now lies along the scalp normal.
        const Vec3f y =
            frames[i].normal * -std::sin(roll[i]) + frames[i].binormal * std::cos(roll[i]);
        // At a roll of -pi/2, -sin is 1 and cos is 0, so the axis equals the frame normal, which
        // is +z.
        EXPECT_NEAR(y.z, 1.0f, 1e-6f) << i;
    }
}

TEST(scalpRoll, AlreadyFlatOrFarGivesNoRoll) {
    const ScalpMesh scalp = twoTriangleFloor();
    const std::vector<Vec3f> low = level(0.01f);
    // Starting from +y, the binormal T x U is already +z, so the profile's y axis stands on the
    // scalp without any roll.
    const auto flat = strandFrames(low.data(), low.size(), {0, 1, 0});
    EXPECT_TRUE(scalpRoll(low, flat, ribbonSpec(), scalp, 1.0f).empty())
        << "flat side already down";
    // 6 radii of the default half-width 0.1 are 0.6.
    const std::vector<Vec3f> high = level(0.61f);
    const auto across = strandFrames(high.data(), high.size(), {0, 0, 1});
    EXPECT_TRUE(scalpRoll(high, across, ribbonSpec(), scalp, 1.0f).empty()) << "far from the scalp";
    // Scale 2 doubles the reach from 0.6 to 1.2, so the same points at 0.61 now turn.
    EXPECT_FALSE(scalpRoll(high, across, ribbonSpec(), scalp, 2.0f).empty())
        << "a larger groom scale reaches further";
}

TEST(scalpRoll, EasesInAsTheGuideNearsTheScalp) {
    const ScalpMesh scalp = twoTriangleFloor();
    std::vector<Vec3f> descending;
    // Heights run from 0.56, just within the reach of 0.6, down to 0 in steps of 0.07.
    for (int i = 0; i < 9; ++i)
        descending.push_back(
            {0.25f * static_cast<float>(i), 0.0f, 0.56f - 0.07f * static_cast<float>(i)});
    const auto frames = strandFrames(descending.data(), descending.size(), {0, 0, 1});
    const std::vector<float> roll = scalpRoll(descending, frames, ribbonSpec(), scalp, 1.0f);
    ASSERT_EQ(roll.size(), 9u);
    EXPECT_GT(roll[0], -0.2f) << "far up the tube barely turns";
    // A full turn would be -pi/2, about -1.57.
    EXPECT_LT(roll[8], -1.2f) << "on the scalp it lies flat";
    // The roll may only grow more negative towards the scalp, with no swing back on the way.
    for (std::size_t i = 1; i < roll.size(); ++i)
        EXPECT_LE(roll[i], roll[i - 1]) << i;
}

} // namespace
} // namespace velloran
