/*
 * Measures clump and strand statistics on generated gray images paired with a uniform orientation
 * field. Flat gray must yield profiles but no contrast, unusable input must yield no profiles, and
 * a striped image must return the period it was drawn with.
 */
#include "reference/measureStrands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

OrientationField uniformField(int32_t w, int32_t h, float degrees, float confidence) {
    OrientationField field = zeroOrientationField(w, h);
    // Vectors hold the doubled angle, so 90 degrees, straight down, is stored as (-confidence, 0).
    const float a = 2.0f * degrees * std::numbers::pi_v<float> / 180.0f;
    for (std::size_t p = 0; p < field.angle.size(); ++p) {
        field.vectors[2 * p] = confidence * std::cos(a);
        field.vectors[2 * p + 1] = confidence * std::sin(a);
    }
    return field;
}

TEST(MeasureStrands, UniformGrayCountsProfilesAndNothingElse) {
    RefImage gray = zeroImage(120, 120, 1);
    std::fill(gray.pixels.begin(), gray.pixels.end(), 0.5f);
    const StrandStats stats = measureStrands(gray, uniformField(120, 120, 90.0f, 1.0f), {});
    // A positive count separates "measured and found flat" from "nothing measured", where the
    // statistics could be 0 as well.
    EXPECT_GT(stats.profiles, 0);
    EXPECT_EQ(stats.periodicFraction, 0.0f);
    EXPECT_EQ(stats.clumpPeriod, 0.0f);
    EXPECT_EQ(stats.clumpContrast, 0.0f);
    EXPECT_EQ(stats.strandContrast, 0.0f);
    EXPECT_EQ(stats.clumpRegularity, 0.0f);
    EXPECT_EQ(stats.strandContinuity, 0.0f);
}

TEST(MeasureStrands, WeakFieldOrEmptyInputMeasuresNothing) {
    RefImage gray = zeroImage(120, 120, 1);
    std::fill(gray.pixels.begin(), gray.pixels.end(), 0.5f);
    // The vectors have length 0.09, too weak for a profile, although the image has the size that
    // gave profiles above. The next two lines leave out the image and then the field.
    EXPECT_EQ(measureStrands(gray, uniformField(120, 120, 0.0f, 0.09f), {}).profiles, 0);
    EXPECT_EQ(measureStrands(RefImage{}, uniformField(10, 10, 0.0f, 1.0f), {}).profiles, 0);
    EXPECT_EQ(measureStrands(gray, OrientationField{}, {}).profiles, 0);
}

TEST(MeasureStrands, VerticalClumpsGiveTheirPeriodAndContinueAlongTheHair) {
    // Clumps every 16 pixels across, fine strands every 3, all running down.
    RefImage photo = zeroImage(160, 160, 1);
    // The value depends on x alone and stays between 0.1 and 0.7, so no wave is clipped.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            photo.pixels[static_cast<std::size_t>(y * 160 + x)] =
                static_cast<float>(0.4 + 0.25 * std::sin(2.0 * std::numbers::pi * x / 16.0) +
                                   0.05 * std::sin(2.0 * std::numbers::pi * x / 3.0));
    // At 90 degrees the field runs along the stripes, so all brightness change lies across it.
    const StrandStats stats = measureStrands(photo, uniformField(160, 160, 90.0f, 1.0f), {});
    EXPECT_GT(stats.profiles, 0);
    EXPECT_EQ(stats.periodicFraction, 1.0f);
    EXPECT_EQ(stats.clumpPeriod, 16.0f);
    EXPECT_GT(stats.clumpRegularity, 0.5f);
    EXPECT_GT(stats.clumpContrast, 0.1f);
    EXPECT_GT(stats.strandContrast, 0.01f);
    // The photo does not change along the hair, so fine contrast persists in that direction:
    // continuity must come within a fifth of the strand contrast.
    EXPECT_NEAR(stats.strandContinuity, stats.strandContrast, 0.2f * stats.strandContrast);
}

} // namespace
} // namespace velloran
