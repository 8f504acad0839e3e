/*
 * Pins the weight a brush gives at a distance from its centre, first from BrushFalloff alone, then
 * through falloffWeightAt with a callback on the position.
 */
#include "images/BrushFalloff.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(BrushFalloff, WeighsByHardnessOrRamp) {
    const BrushFalloff soft;
    EXPECT_FLOAT_EQ(soft.weight(0.5f, 1.0f), 0.5625f); // (1 - 0.25)^2
    EXPECT_EQ(soft.weight(1.0f, 1.0f), 0.0f);
    // With radius 0 the ratio of distance to radius would be 0 / 0; the weight must be 0.
    EXPECT_EQ(soft.weight(0.0f, 0.0f), 0.0f);
    const BrushFalloff hard{0.5f, nullptr};
    EXPECT_EQ(hard.weight(0.5f, 1.0f), 1.0f);
    // Halfway between the hard core's edge at 0.5 and the radius, the weight equals the soft
    // brush's at half its radius.
    EXPECT_FLOAT_EQ(hard.weight(0.75f, 1.0f), 0.5625f);
    EXPECT_EQ((BrushFalloff{2.0f, nullptr}).weight(0.99f, 1.0f), 1.0f);
    auto ramp = std::make_shared<Ramp>();
    ramp->keys = {{0.0f, 2.0f}, {1.0f, 2.0f}};
    EXPECT_EQ((BrushFalloff{0.0f, ramp}).weight(0.5f, 1.0f), 1.0f) << "clamped";
}

TEST(falloffWeightAt, ClampsTheCallbackAndPassesNaN) {
    const BrushFalloff soft;
    EXPECT_EQ(falloffWeightAt({0, 0, 0}, {0, 0, 0}, 1.0f, soft, [](const Vec3f&) { return 1.7f; }),
              1.0f);
    EXPECT_TRUE(std::isnan(falloffWeightAt({0, 0, 0}, {0, 0, 0}, 1.0f, soft,
                                           [](const Vec3f&) { return std::nanf(""); })));
    EXPECT_FLOAT_EQ(falloffWeightAt({0.5f, 0, 0}, {0, 0, 0}, 1.0f, soft, {}), 0.5625f);
}

} // namespace
} // namespace velloran
