/*
 * Checks the falloff of a brush sphere and the wrappers that mirror its weight and reach callbacks
 * across a plane. The wrappers reflect the query and pass it to the original callback, so small
 * probes are enough to see what arrives. An empty callback must stay empty after wrapping.
 */
#include "brush/brushWeights.h"

#include "brush/DabSphere.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(brushWeights, SphereWeightFallsToZeroAtTheRadius) {
    const BrushFalloff soft;
    const auto weight = sphereWeight({1.0f, 0.0f, 0.0f}, 2.0f, soft);
    EXPECT_EQ(weight({1.0f, 0.0f, 0.0f}), 1.0f);
    EXPECT_EQ(weight({3.0f, 0.0f, 0.0f}), 0.0f) << "the edge weighs 0";
    EXPECT_FLOAT_EQ(weight({2.0f, 0.0f, 0.0f}), 0.5625f) << "(1 - 0.5^2)^2";
    EXPECT_EQ(sphereWeight({}, 0.0f, soft)({}), 0.0f) << "a zero radius weighs nothing";

    BrushFalloff hard;
    hard.hardness = 0.5f;
    const auto cored = sphereWeight({}, 2.0f, hard);
    for (const float d : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(cored({d, 0.0f, 0.0f}), 1.0f) << d;
    // Past the core the falloff restarts at 0: distance 1.5 gives (0.75 - 0.5) / 0.5 = 0.5, so the
    // weight is 0.5625.
    const float u = (1.5f / 2.0f - 0.5f) / 0.5f;
    EXPECT_FLOAT_EQ(cored({1.5f, 0.0f, 0.0f}), (1.0f - u * u) * (1.0f - u * u));
    EXPECT_EQ(falloffWeight(1.5f, 2.0f, hard), cored({0.0f, 1.5f, 0.0f}));
}

TEST(brushWeights, MirroredWeightReadsThePointAcrossThePlane) {
    const BrushWeightCallback probe = [](const Vec3f& p) { return p.x + 10.0f * p.y; };
    // Across x = 1 the point 3 lands at 2 * 1 - 3 = -1.
    EXPECT_FLOAT_EQ(mirroredWeight(probe, 0, 1.0f)({3.0f, 0.5f, 0.0f}), -1.0f + 5.0f);
    EXPECT_FLOAT_EQ(mirroredWeight(probe, 1, 0.0f)({3.0f, 0.5f, 0.0f}), 3.0f - 5.0f);
    EXPECT_FLOAT_EQ(mirroredWeight(probe, -1, 4.0f)({3.0f, 0.5f, 0.0f}), 8.0f)
        << "another axis mirrors nothing";
    EXPECT_FALSE(mirroredWeight({}, 0, 0.0f));
}

TEST(brushWeights, MirroredReachReSortsTheBox) {
    Vec3f seenLo;
    Vec3f seenHi;
    const BrushReachCallback probe = [&](const Vec3f& lo, const Vec3f& hi) {
        seenLo = lo;
        seenHi = hi;
        return true;
    };
    // Reflection turns x from 1..2 into -1..-2, so the low and high ends must swap.
    EXPECT_TRUE(mirroredReach(probe, 0, 0.0f)({1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}));
    EXPECT_EQ(seenLo, (Vec3f{-2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(seenHi, (Vec3f{-1.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(mirroredReach({}, 0, 0.0f));
}

} // namespace
} // namespace velloran
