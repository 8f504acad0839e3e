/*
 * Checks that the one- and two-dimensional blurs use weights that sum to 1 and repeat the edge
 * samples, so a constant input comes back unchanged up to the border. The blur and the ridge map
 * built on it must also give bit-identical results at different thread counts.
 */
#include "reference/gaussianBlur.h"

#include "reference/ridgeMap.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <random>

namespace velloran {
namespace {

TEST(GaussianBlur, AveragesWithEdgesRepeated) {
    for (float v : blurSignal(std::vector<float>(9, 2.5f), 2.0f))
        EXPECT_FLOAT_EQ(v, 2.5f);
    // Radius 1 at a small sigma: the weights still sum to 1.
    const std::vector<float> out = blurSignal({0.0f, 3.0f, 0.0f}, 0.2f);
    EXPECT_NEAR(out[0] + out[1] + out[2], 3.0f, 1e-5);
    // Swapping the ends of this step gives one minus the step, so the blurred ends must sum to 1.
    // A nonzero first value needs a kernel that reaches two samples.
    const std::vector<float> step = blurSignal({0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
    EXPECT_GT(step[0], 0.0f);
    EXPECT_LT(step[3], 1.0f);
    EXPECT_NEAR(step[0] + step[3], 1.0f, 1e-5);
    for (float v : blurGray(std::vector<float>(6 * 4, 0.7f), 6, 4, 1.5f))
        EXPECT_FLOAT_EQ(v, 0.7f);
}

TEST(ConcurrentGaussianBlur, BlurAndRidgesSameAtAnyThreadCount) {
    std::vector<float> image(211 * 97);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float& v : image)
        v = value(random);
    setThreadCount(1);
    const std::vector<float> blurred = blurGray(image, 211, 97, 1.0f);
    const RidgeMap ridges = ridgeMap(blurred, 211, 97);
    setThreadCount(0);
    EXPECT_EQ(blurGray(image, 211, 97, 1.0f), blurred);
    // Both ridge maps start from the same blurred image, so a difference here can come only from
    // ridgeMap.
    const RidgeMap parallel = ridgeMap(blurred, 211, 97);
    EXPECT_EQ(parallel.strength, ridges.strength);
    EXPECT_EQ(parallel.angle, ridges.angle);
}

} // namespace
} // namespace velloran
