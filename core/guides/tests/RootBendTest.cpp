/*
 * Checks when a guide is bent at its root towards the root normal, how far it turns and how the
 * bend fades along it. Each test builds a straight guide at a chosen angle and passes it to
 * rootBend with its own frames. A bend that is not active still has defined values: a reach of 1
 * and a weight of 0.
 */
#include "guides/RootBend.h"

#include "guides/HierarchyGuide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

// A straight ribbon guide of length 2 leaving the origin at `degrees` from the +z root normal.
HierarchyGuide leaningGuide(float degrees) {
    HierarchyGuide g;
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const Vec3f direction{std::sin(a), 0.0f, std::cos(a)};
    for (int i = 0; i < 5; ++i)
        g.points.push_back(direction * (0.5f * static_cast<float>(i)));
    g.tube.shape = 1;
    // The normal has length 2 on purpose or not, but in any case is not a unit vector, so the
    // results below hold only if its length does not matter.
    g.rootNormal = {0, 0, 2};
    return g;
}

TEST(RootBend, LeansOnlyTubesFarFromTheNormal) {
    // The limit lies between 29 and 31 degrees.
    const struct {
        float degrees;
        bool active;
    } cases[] = {{0, false}, {29, false}, {31, true}, {45, true}, {60, true}, {90, true}};
    for (const auto& c : cases) {
        const HierarchyGuide g = leaningGuide(c.degrees);
        const RootBend bend = rootBend(g, g.frames(), 1.0f);
        EXPECT_EQ(bend.active, c.active) << c.degrees;
    }
}

TEST(RootBend, FullBendTurnsTheTangentOntoTheNormal) {
    const HierarchyGuide g = leaningGuide(75);
    const auto frames = g.frames();
    const RootBend bend = rootBend(g, frames, 1.0f);
    ASSERT_TRUE(bend.active);
    const Vec3f turned = bend.rotation.apply(frames[0].tangent);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 1.0f, 1e-6f);
    const Vec3f back = bend.inverse.apply(turned);
    EXPECT_NEAR(back.x, frames[0].tangent.x, 1e-6f);
    // Three radii of 0.1 over a length of 2, then twice that with a groom scale of 2.
    EXPECT_FLOAT_EQ(bend.reach, 0.15f);
    EXPECT_FLOAT_EQ(rootBend(g, frames, 2.0f).reach, 0.3f);
    // The weights fit the square of the share of the reach that is left: 0.075 is half of 0.15,
    // giving 0.5² = 0.25, and past the reach the weight is 0.
    EXPECT_FLOAT_EQ(bend.weight(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(bend.weight(0.075f), 0.25f);
    EXPECT_FLOAT_EQ(bend.weight(0.5f), 0.0f);
}

TEST(RootBend, NeedsAShapedTubeANormalAndTwoPoints) {
    HierarchyGuide round = leaningGuide(80);
    round.tube.shape = 0;
    HierarchyGuide noNormal = leaningGuide(80);
    noNormal.rootNormal = {};
    HierarchyGuide onePoint = leaningGuide(80);
    onePoint.points.resize(1);
    // At 80 degrees these guides lean far enough to bend, so it is the one property each lacks
    // that prevents it.
    for (const HierarchyGuide* g : {&round, &noNormal, &onePoint}) {
        const RootBend bend = rootBend(*g, g->frames(), 1.0f);
        EXPECT_FALSE(bend.active);
        EXPECT_EQ(bend.reach, 1.0f);
        EXPECT_EQ(bend.weight(0.0f), 0.0f);
    }
}

} // namespace
} // namespace velloran
