/*
 * Checks the measures checkMatte reports about a photo and its matte: ridge density, ridges
 * misaligned with the orientation field, stray strands outside the hair, and contrast with the
 * backdrop. The helpers paint rectangles into square images of one fixed size, so each expected
 * value follows from the rectangle coordinates.
 */
#include "reference/checkMatte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

constexpr int32_t matteSize = 128;

OrientationField uniformField(float degrees) {
    OrientationField field = zeroOrientationField(matteSize, matteSize);
    // The vectors hold the doubled angle. Only they are filled in; `angle` and `strength` stay as
    // zeroOrientationField made them, so the tests can tell fields apart only through the vectors.
    const float a = 2.0f * degrees * std::numbers::pi_v<float> / 180.0f;
    for (std::size_t p = 0; p < field.angle.size(); ++p) {
        field.vectors[2 * p] = std::cos(a);
        field.vectors[2 * p + 1] = std::sin(a);
    }
    return field;
}

RefImage constant(float value) {
    RefImage image = zeroImage(matteSize, matteSize, 1);
    std::fill(image.pixels.begin(), image.pixels.end(), value);
    return image;
}

// Fills the half-open rectangle [x0, x1) x [y0, y1). Nothing is clipped, so the corners must lie
// within the image, which must be matteSize wide.
void fill(RefImage& image, int x0, int y0, int x1, int y1, float value) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            image.pixels[static_cast<std::size_t>(y * matteSize + x)] = value;
}

TEST(CheckMatte, UniformGrayHasNoRidges) {
    // With an empty matte the whole photo counts as hair, and an empty region sets no limit.
    const MatteCheck check = checkMatte(constant(0.5f), uniformField(90.0f), {}, {});
    EXPECT_EQ(check.ridgeDensity, 0.0f);
    EXPECT_EQ(check.misaligned, 0.0f);
    EXPECT_EQ(check.strayPixels, 0.0f);
    EXPECT_EQ(check.contrast, 0.5f); // no ring: |median(hair) - 0|
    EXPECT_EQ(checkMatte(RefImage{}, uniformField(0.0f), {}, {}).contrast, 0.0f);
}

TEST(CheckMatte, LinesAlongTheFieldAreAlignedAndAcrossMisaligned) {
    RefImage photo = constant(0.6f);
    // Dark vertical lines, 2 pixels wide and 12 apart, run along a field of 90 degrees and across
    // one of 0.
    for (int x = 4; x < matteSize; x += 12)
        fill(photo, x, 0, x + 2, matteSize, 0.2f);
    const MatteCheck along = checkMatte(photo, uniformField(90.0f), {}, {});
    EXPECT_GT(along.ridgeDensity, 0.0f);
    EXPECT_EQ(along.misaligned, 0.0f);
    const MatteCheck across = checkMatte(photo, uniformField(0.0f), {}, {});
    // Ridges are found in the photo alone, so turning the field changes their alignment but not
    // their density.
    EXPECT_EQ(across.ridgeDensity, along.ridgeDensity);
    EXPECT_EQ(across.misaligned, 1.0f);
}

TEST(CheckMatte, StraysCountOnlyWhereTheBackdropReachesTheBorder) {
    // Hair over [32, 96)^2 with an enclosed backdrop hole over [52, 76)^2.
    RefImage matte = zeroImage(matteSize, matteSize, 1);
    fill(matte, 32, 32, 96, 96, 1.0f);
    fill(matte, 52, 52, 76, 76, 0.0f);
    RefImage photo = constant(0.3f);
    fill(photo, 32, 32, 96, 96, 0.5f);
    fill(photo, 52, 52, 76, 76, 0.3f);
    const MatteCheck clean = checkMatte(photo, uniformField(0.0f), matte, {});
    EXPECT_EQ(clean.strayPixels, 0.0f);
    EXPECT_GT(clean.edgePixels, 0.0f);
    // Hair at 0.5 against a ring of backdrop at 0.3.
    EXPECT_NEAR(clean.contrast, 0.2f, 1e-5);

    RefImage inHole = photo;
    // A bright line inside the hole looks like a stray, but hair surrounds the hole and cuts it
    // off from the image border.
    fill(inHole, 56, 64, 72, 65, 0.9f);
    EXPECT_EQ(checkMatte(inHole, uniformField(0.0f), matte, {}).strayPixels, 0.0f);

    RefImage leaving = photo;
    // The line starts in the hair and leaves it at x = 96. One row crossing the ring's columns 98
    // to 103 can give at most 6 pixels.
    fill(leaving, 90, 40, 120, 41, 0.9f);
    const MatteCheck stray = checkMatte(leaving, uniformField(0.0f), matte, {});
    EXPECT_GT(stray.strayPixels, 0.0f);
    EXPECT_LE(stray.strayPixels, 6.0f); // only the ring between 98 and 104
    EXPECT_FLOAT_EQ(stray.strayRatio, stray.strayPixels / stray.edgePixels);
    // Outside the region nothing counts.
    RefImage region = zeroImage(matteSize, matteSize, 1);
    // The region ends at x = 64, well short of the line's start at 90.
    fill(region, 0, 0, 64, matteSize, 1.0f);
    EXPECT_EQ(checkMatte(leaving, uniformField(0.0f), matte, region).strayPixels, 0.0f);
}

} // namespace
} // namespace velloran
