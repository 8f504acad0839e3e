/*
 * Checks the orientation field computed from striped images whose angle is known in advance. Some
 * tests compare angles and strengths with the stripes, others compare two runs that must agree:
 * settings below the minimum against the minimum, faded against unfaded, one thread against many.
 * A matte, when given, limits where the field may be nonzero.
 */
#include "reference/computeOrientationField.h"

#include "orientationTestImages.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {
namespace {

using testkit::stripeImage;

constexpr int32_t imageSize = 96;

// Orientations repeat every pi, so the distance wraps: 1 and 179 degrees are 2 degrees apart, and
// 170 and -10 degrees are the same line.
float angleDistance(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), std::numbers::pi_v<float>);
    return std::min(d, std::numbers::pi_v<float> - d);
}

// Stripes of one scale are read at level 0: shrunk to half and a quarter, period-4 stripes
// alias, and each level is normalised to its own answers.
TEST(ComputeOrientationField, StripesGiveTheirOrientation) {
    OrientationSettings oneLevel;
    oneLevel.levels = 1;
    struct Case {
        double degrees;
        float angle;
        // `angle` stays at 170 degrees, but `sample` returns a direction halved from the doubled
        // angle: 340 degrees is the same as -20, which halves to -10. Both describe the same line
        // with opposite signs.
        float sampleDegrees;
    } cases[] = {{30.0, std::numbers::pi_v<float> / 6.0f, 30.0f}, {170.0, 2.967f, -10.0f}};
    for (const Case& c : cases) {
        const OrientationField field = computeOrientationField(
            stripeImage(imageSize, imageSize, c.degrees, 4.0), {}, oneLevel);
        ASSERT_EQ(field.width, imageSize);
        // The even filters answer little where the stripes cross their mean, so a few
        // interior pixels are weak; the confident ones carry the stripes' angle.
        int strong = 0, interior = 0;
        // Leaving out 24 pixels on each side keeps the border's fading out of the test; 48 x 48
        // pixels remain.
        for (int32_t y = 24; y < imageSize - 24; ++y)
            for (int32_t x = 24; x < imageSize - 24; ++x) {
                const std::size_t p = static_cast<std::size_t>(y * imageSize + x);
                ++interior;
                if (field.strength[p] <= 0.9f)
                    continue;
                ++strong;
                EXPECT_LT(angleDistance(field.angle[p], c.angle), 0.02f) << x << ", " << y;
            }
        // Without this count the loop would pass even if no pixel were strong enough to be
        // compared.
        EXPECT_GT(strong, interior * 7 / 10) << c.degrees;
        float dx = 0.0f, dy = 0.0f, confidence = 0.0f;
        ASSERT_TRUE(field.sample(48.0f, 48.0f, dx, dy, confidence));
        const float expected = c.sampleDegrees * std::numbers::pi_v<float> / 180.0f;
        EXPECT_NEAR(dx, std::cos(expected), 0.02f);
        EXPECT_NEAR(dy, std::sin(expected), 0.02f);
        EXPECT_GT(confidence, 0.9f);
    }
}

TEST(ComputeOrientationField, DefaultLevelsKeepStripesAtThirtyDegrees) {
    const OrientationField field =
        computeOrientationField(stripeImage(imageSize, imageSize, 30.0, 4.0), {}, {});
    // Here pixels count whatever their strength, and more than 2280 of the 2304 must be within
    // 0.03 radians.
    int good = 0;
    for (int32_t y = 24; y < imageSize - 24; ++y)
        for (int32_t x = 24; x < imageSize - 24; ++x)
            good += angleDistance(field.angle[static_cast<std::size_t>(y * imageSize + x)],
                                  std::numbers::pi_v<float> / 6.0f) < 0.03f;
    EXPECT_GT(good, 48 * 48 * 99 / 100);
}

TEST(ComputeOrientationField, FlatImageHasNoDirections) {
    RefImage flat = zeroImage(40, 30, 3);
    std::fill(flat.pixels.begin(), flat.pixels.end(), 0.4f);
    const OrientationField field = computeOrientationField(flat, {}, {});
    // Strengths are normalised to each level's own answers, and a flat image has none. The result
    // must be exactly zero, neither amplified rounding noise nor NaN from a division by zero.
    EXPECT_EQ(field.strength, std::vector<float>(40 * 30, 0.0f));
    EXPECT_EQ(field.vectors, std::vector<float>(2 * 40 * 30, 0.0f));
}

TEST(ComputeOrientationField, TooFewOrientationsOrLevelsAreRaised) {
    const RefImage image = stripeImage(48, 40, 60.0, 5.0);
    // Too small settings are raised, not rejected: 2 orientations act as 4 and 0 levels as 1, so
    // both runs must agree exactly.
    OrientationSettings low;
    low.orientations = 2;
    low.levels = 0;
    OrientationSettings used;
    used.orientations = 4;
    used.levels = 1;
    const OrientationField a = computeOrientationField(image, {}, low);
    const OrientationField b = computeOrientationField(image, {}, used);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.vectors, b.vectors);
}

TEST(ComputeOrientationField, MatteLimitsAndFadesTheField) {
    RefImage matte = zeroImage(imageSize, imageSize, 1);
    for (int32_t y = 0; y < imageSize; ++y)
        for (int32_t x = 0; x < imageSize / 2; ++x)
            matte.pixels[static_cast<std::size_t>(y * imageSize + x)] = 1.0f;
    const OrientationField field =
        computeOrientationField(stripeImage(imageSize, imageSize, 30.0, 4.0), matte, {});
    for (int32_t y = 0; y < imageSize; ++y)
        for (int32_t x = imageSize / 2; x < imageSize; ++x) {
            const std::size_t p = static_cast<std::size_t>(y * imageSize + x);
            // The stripes continue under the empty half of the matte, so zeros here come from the
            // matte and not from a lack of contrast. ASSERT stops at the first bad pixel instead
            // of reporting thousands.
            ASSERT_EQ(field.strength[p], 0.0f) << x << ", " << y;
            ASSERT_EQ(field.vectors[2 * p], 0.0f) << x << ", " << y;
            ASSERT_EQ(field.vectors[2 * p + 1], 0.0f) << x << ", " << y;
        }
    // Within one wavelength of the matte or image border the strength fades linearly to 0.
    OrientationSettings noFade;
    // A fade of 0 switches the fading off and gives the strengths that the expected ramp is
    // multiplied with.
    noFade.edgeFade = 0.0f;
    const OrientationField unfaded =
        computeOrientationField(stripeImage(imageSize, imageSize, 30.0, 4.0), matte, noFade);
    for (int32_t y = 0; y < imageSize; ++y)
        for (int32_t x = 0; x < imageSize / 2; ++x) {
            const std::size_t p = static_cast<std::size_t>(y * imageSize + x);
            // The distance to the nearest border counts from 1 at the outermost pixel. At x = 47,
            // the last matte column, it is 48 - 47 = 1.
            const int d = std::min({x + 1, imageSize / 2 - x, y + 1, imageSize - y});
            // The ramp runs over the wavelength of 4: d = 1 gives 0, d = 3 gives 0.5, and 5 or
            // more gives full strength.
            const float fade = std::clamp((static_cast<float>(d) - 1.0f) / 4.0f, 0.0f, 1.0f);
            ASSERT_FLOAT_EQ(field.strength[p], unfaded.strength[p] * fade) << x << ", " << y;
        }
    EXPECT_EQ(field.strength[0], 0.0f);
}

TEST(ConcurrentComputeOrientationField, SameFieldAtAnyThreadCount) {
    // The matte is smaller than the image and has another aspect ratio, so matching it to the
    // image is part of what must repeat exactly. The pattern scatters holes over it without random
    // numbers.
    RefImage matte = zeroImage(20, 20, 1);
    for (std::size_t i = 0; i < matte.pixels.size(); ++i)
        matte.pixels[i] = (i * 7 % 11) < 8 ? 1.0f : 0.0f;
    const RefImage image = stripeImage(120, 90, 75.0, 6.0);
    // The thread count is not an argument of computeOrientationField but a setting that stays in
    // force, so it has to be changed between the two runs.
    setThreadCount(1);
    const OrientationField serial = computeOrientationField(image, matte, {});
    setThreadCount(0);
    const OrientationField parallel = computeOrientationField(image, matte, {});
    // Exact equality requires that no sum or maximum depends on how the work is divided among
    // threads.
    EXPECT_EQ(parallel.angle, serial.angle);
    EXPECT_EQ(parallel.strength, serial.strength);
    EXPECT_EQ(parallel.vectors, serial.vectors);
}

} // namespace
} // namespace velloran
