/*
 * Checks the oriented stripe filter in two stages: the weights of a single kernel, then the
 * responses of a bank of them over an image. A kernel must ignore constant brightness and answer 1
 * to a cosine of its own angle and period. The bank must equal a direct filter built from the same
 * kernels, with responses stored per pixel and then per orientation.
 */
#include "reference/gaborKernel.h"

#include "orientationTestImages.h"
#include "reference/gaborResponses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

TEST(GaborKernel, ZeroMeanAndUnitAnswerToItsStripesAtEveryAngle) {
    for (double theta : {0.0, 0.1, 0.4, std::numbers::pi / 4.0, 2.0, 3.0}) {
        const GaborKernel kernel = gaborKernel(theta, 4.0f);
        EXPECT_EQ(kernel.radius, 8);
        ASSERT_EQ(kernel.weights.size(), 17u * 17u);
        double sum = 0.0, matched = 0.0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const float w = kernel.weights[static_cast<std::size_t>((dy + 8) * 17 + dx + 8)];
                // Signed distance from the line through the centre at angle theta. At theta = 0 it
                // is dy, so the stripes run along x.
                const double across = dy * std::cos(theta) - dx * std::sin(theta);
                sum += w;
                matched += w * std::cos(2.0 * std::numbers::pi * across / 4.0);
            }
        EXPECT_NEAR(sum, 0.0, 1e-6) << theta;
        EXPECT_NEAR(matched, 1.0, 1e-5) << theta;
    }
    // The radius is not simply twice the period: it is 8 at period 4 but 18 at period 10. The
    // fixed row width of 17 in these tests therefore belongs to period 4.
    EXPECT_EQ(gaborKernel(0.0, 10.0f).radius, 18);
}

TEST(GaborResponses, EqualsADirectFilterAndAnswersTheStripeOrientation) {
    const RefImage image = testkit::stripeImage(30, 24, 45.0, 4.0);
    std::vector<uint8_t> mask(30 * 24, 1);
    // Pixel (5, 0) is masked out and must give exactly 0 in all 12 orientations.
    mask[5] = 0;
    const int n = 12;
    const std::vector<float> responses = gaborResponses(image, mask, n, 4.0f);
    ASSERT_EQ(responses.size(), 30u * 24u * 12u);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(responses[5 * n + i], 0.0f);
    // First, middle and last rows and columns, so that the repeated edge pixels are tested as well
    // as the interior.
    for (int y : {0, 11, 23})
        for (int x : {0, 14, 29})
            for (int i = 0; i < n; ++i) {
                const GaborKernel k = gaborKernel(i * std::numbers::pi / n, 4.0f);
                double sum = 0.0;
                for (int dy = -k.radius; dy <= k.radius; ++dy)
                    for (int dx = -k.radius; dx <= k.radius; ++dx)
                        sum += k.weights[static_cast<std::size_t>((dy + k.radius) * 17 + dx +
                                                                  k.radius)] *
                               image.at(std::clamp(x + dx, 0, 29), std::clamp(y + dy, 0, 23));
                // The response is the magnitude of the filter sum, so a dark stripe answers as
                // strongly as a bright one.
                EXPECT_NEAR(responses[static_cast<std::size_t>((y * 30 + x) * n + i)],
                            std::fabs(sum), 1e-5)
                    << x << ", " << y << ", " << i;
            }
    const float* centre = responses.data() + (12 * 30 + 15) * n;
    EXPECT_EQ(std::max_element(centre, centre + n) - centre, 3); // 45 degrees of 12 steps
}

} // namespace
} // namespace velloran
