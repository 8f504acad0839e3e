/*
 * Checks gaussianSum, a Gaussian-weighted sum whose weights are not normalised and which counts
 * nothing beyond the image border. Single-pixel inputs expose the kernel, a constant image shows
 * the loss at the border, and random images with one to three interleaved channels are compared
 * with directSum. The result must also not change with the thread count.
 */
#include "reference/gaussianSum.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace velloran {
namespace {

// The plain 2D sum the separable passes must equal.
std::vector<float> directSum(const std::vector<float>& in, int w, int h, int ch, float sigma) {
    // The kernel is cut off at 2.5 sigma rounded up, and never below 1: sigma 1.3 gives 4 and
    // sigma 0.1 gives 1. The cut-off must match the tested function, or the sums differ by the
    // tail weights.
    const int r = std::max(1, static_cast<int>(std::ceil(2.5f * sigma)));
    std::vector<float> out(in.size(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double sum = 0.0;
                for (int j = -r; j <= r; ++j)
                    for (int i = -r; i <= r; ++i) {
                        // Neighbours outside are skipped and the sum is not rescaled, so border
                        // values come out smaller.
                        if (x + i < 0 || x + i >= w || y + j < 0 || y + j >= h)
                            continue;
                        sum += std::exp(-0.5 * (i * i + j * j) / (sigma * sigma)) *
                               in[((y + j) * w + x + i) * ch + c];
                    }
                out[(y * w + x) * ch + c] = static_cast<float>(sum);
            }
    return out;
}

TEST(GaussianSum, SingleOneGivesTheUnnormalisedKernel) {
    const int size = 31;
    std::vector<float> values(size * size, 0.0f);
    // The output around this single 1 is the kernel itself: three columns away it is exp(-9/8),
    // about 0.32, and at offset (-1, 2) it is exp(-5/8), about 0.54.
    values[15 * size + 15] = 1.0f;
    const float sigma = 2.0f;
    const std::vector<float> out = gaussianSum(values, size, size, 1, sigma);
    EXPECT_FLOAT_EQ(out[15 * size + 15], 1.0f);
    EXPECT_NEAR(out[15 * size + 18], std::exp(-0.5 * 9 / 4.0), 1e-6);
    EXPECT_NEAR(out[17 * size + 14], std::exp(-0.5 * 5 / 4.0), 1e-6);
    EXPECT_EQ(out[15 * size + 21], 0.0f); // radius ceil(2.5 * 2) = 5
}

TEST(GaussianSum, SmallSigmaStillUsesRadiusOne) {
    const std::vector<float> out = gaussianSum({0.0f, 0.0f, 1.0f, 0.0f, 0.0f}, 5, 1, 1, 0.1f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // The expected weight is near 2e-22, so only a ratio can tell it from zero; an absolute
    // tolerance would accept both.
    EXPECT_NEAR(out[1] / std::exp(-50.0f), 1.0f, 1e-5);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(GaussianSum, ConstantImageIsSmallerAtTheBorder) {
    // Sigma 1.5 gives radius 4: the corner loses four rows and columns of the kernel, pixel (1, 1)
    // loses three, and pixel (10, 10) loses none.
    const std::vector<float> out = gaussianSum(std::vector<float>(20 * 20, 1.0f), 20, 20, 1, 1.5f);
    EXPECT_LT(out[0], out[20 + 1]);
    EXPECT_LT(out[20 + 1], out[10 * 20 + 10]);
}

TEST(GaussianSum, EqualsADirectSumOnRandomImages) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    struct Case {
        int w, h, ch;
        float sigma;
    } cases[] = {{17, 9, 1, 1.3f}, {23, 31, 2, 2.0f}, {5, 40, 3, 3.7f}, {3, 3, 1, 4.0f}};
    for (const Case& c : cases) {
        std::vector<float> in(static_cast<std::size_t>(c.w * c.h * c.ch));
        for (float& v : in)
            v = value(random);
        const std::vector<float> out = gaussianSum(in, c.w, c.h, c.ch, c.sigma);
        const std::vector<float> expected = directSum(in, c.w, c.h, c.ch, c.sigma);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-4) << c.w << "x" << c.h << " at " << i;
    }
}

TEST(ConcurrentGaussianSum, SameResultAtAnyThreadCount) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> in(301 * 203 * 2);
    for (float& v : in)
        v = value(random);
    setThreadCount(1);
    const std::vector<float> serial = gaussianSum(in, 301, 203, 2, 4.0f);
    setThreadCount(0);
    // Exact equality holds only if each output adds its terms in an order that does not depend on
    // how the work is split.
    EXPECT_EQ(gaussianSum(in, 301, 203, 2, 4.0f), serial);
}

} // namespace
} // namespace velloran
