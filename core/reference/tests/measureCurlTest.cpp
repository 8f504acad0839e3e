/*
 * Measures curl on synthetic orientation fields, where the wave is known from its formula. A wavy
 * field is compared with a straight one standing in as its smoothed copy, then a field with
 * itself, and finally inputs are used on which no path can be traced.
 */
#include "reference/measureCurl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

// Full-confidence vectors of orientation theta(x) at every pixel.
OrientationField fieldOf(int32_t w, int32_t h, double (*theta)(double)) {
    OrientationField field = zeroOrientationField(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double a = theta(x + 0.5);
            const std::size_t p = static_cast<std::size_t>(y * w + x);
            // The angle is doubled so that a and a + pi, the same undirected orientation, give the
            // same vector. Its length of 1 is the full confidence.
            field.vectors[2 * p] = static_cast<float>(std::cos(2.0 * a));
            field.vectors[2 * p + 1] = static_cast<float>(std::sin(2.0 * a));
        }
    return field;
}

TEST(MeasureCurl, WavyFieldAlongStraightGivesPeriodAndAmplitude) {
    const OrientationField smoothed = fieldOf(240, 240, [](double) { return 0.0; });
    // The straight field has angle 0, so the whole difference is this wave: period 20 pixels,
    // amplitude 0.3 radians.
    const OrientationField wavy = fieldOf(
        240, 240, [](double x) { return 0.3 * std::sin(2.0 * std::numbers::pi * x / 20.0); });
    const CurlStats stats = measureCurl(wavy, smoothed, {});
    EXPECT_GT(stats.traced, 0);
    EXPECT_EQ(stats.period, 20.0f);
    EXPECT_NEAR(stats.amplitude, 0.3f, 0.03f);
    EXPECT_EQ(stats.periodicFraction, 1.0f);
}

TEST(MeasureCurl, FieldEqualToItsSmoothedCopyHasNoPeriods) {
    const OrientationField field = fieldOf(200, 200, [](double) { return 0.4; });
    const CurlStats stats = measureCurl(field, field, {});
    // Paths must have been traced, or the zeros below would also hold for an empty measurement.
    EXPECT_GT(stats.traced, 0);
    EXPECT_EQ(stats.periodicFraction, 0.0f);
    EXPECT_EQ(stats.period, 0.0f);
    EXPECT_EQ(stats.amplitude, 0.0f);
}

TEST(MeasureCurl, NothingTracedOnASmallOrUnmattedField) {
    const OrientationField small = fieldOf(30, 30, [](double) { return 0.0; });
    EXPECT_EQ(measureCurl(small, small, {}).traced, 0);
    const OrientationField big = fieldOf(200, 200, [](double) { return 0.0; });
    // The field is as large as the one traced above, so it is the all-zero matte, here of another
    // size than the field, that stops the tracing.
    EXPECT_EQ(measureCurl(big, big, zeroImage(4, 4, 1)).traced, 0);
}

} // namespace
} // namespace velloran
