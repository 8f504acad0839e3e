/*
 * Checks that smoothing an orientation field blurs only its vectors and passes angle and strength
 * through unchanged. Without a matte the blur must equal a Gaussian sum divided by the sum of its
 * weights. With a matte, vectors off the hair are neither written nor counted.
 */
#include "reference/smoothOrientationField.h"

#include "reference/gaussianSum.h"

#include <gtest/gtest.h>

#include <random>

namespace velloran {
namespace {

OrientationField randomField(int32_t w, int32_t h) {
    OrientationField field = zeroOrientationField(w, h);
    // The fixed seed gives the same field on each run.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (float& v : field.vectors)
        v = value(random);
    for (float& v : field.angle)
        v = value(random) + 1.5f;
    for (float& v : field.strength)
        v = 0.5f * value(random) + 0.5f;
    return field;
}

TEST(SmoothOrientationField, KeepsAngleAndStrengthAndBlursVectors) {
    const OrientationField field = randomField(30, 20);
    const OrientationField smoothed = smoothOrientationField(field, {}, 3.0f);
    EXPECT_EQ(smoothed.angle, field.angle);
    EXPECT_EQ(smoothed.strength, field.strength);
    const std::vector<float> sum = gaussianSum(field.vectors, 30, 20, 2, 3.0f);
    // Blurring an image of ones gives the weight that falls inside the field. It is smaller near
    // the borders, and dividing by it keeps the vectors from fading there.
    const std::vector<float> weight = gaussianSum(std::vector<float>(600, 1.0f), 30, 20, 1, 3.0f);
    for (std::size_t p = 0; p < 600; ++p) {
        // Vectors are interleaved, so pixel p has its two components at 2p and 2p + 1.
        EXPECT_FLOAT_EQ(smoothed.vectors[2 * p], sum[2 * p] / weight[p]);
        EXPECT_FLOAT_EQ(smoothed.vectors[2 * p + 1], sum[2 * p + 1] / weight[p]);
    }
}

TEST(SmoothOrientationField, OffTheMatteIsZeroAndOnItOnlyHairCounts) {
    OrientationField field = randomField(10, 10);
    RefImage matte = zeroImage(5, 5, 1); // half resolution, left two columns hair
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 2; ++x)
            matte.pixels[static_cast<std::size_t>(y * 5 + x)] = 1.0f;
    // Vectors off the hair must not leak in.
    for (int y = 0; y < 10; ++y)
        for (int x = 4; x < 10; ++x)
            field.vectors[2 * static_cast<std::size_t>(y * 10 + x)] = 100.0f;
    const OrientationField smoothed = smoothOrientationField(field, matte, 2.0f);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const float vx = smoothed.vectors[2 * static_cast<std::size_t>(y * 10 + x)];
            // The matte has half the field's size, so its hair columns 0 and 1 cover field columns
            // 0 to 3. From column 4 on the result must be exactly zero. On the hair, a weighted
            // mean of values within -1 to 1 cannot leave that range unless the 100s leak in.
            if (x >= 4)
                EXPECT_EQ(vx, 0.0f) << x << ", " << y;
            else
                EXPECT_LE(std::fabs(vx), 1.0f) << x << ", " << y;
        }
}

} // namespace
} // namespace velloran
