/*
 * Checks crops that reach past the source image, or whose source has no pixels.
 */
#include "reference/cropImage.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(CropImage, RepeatsEdgesPastTheSource) {
    RefImage image = zeroImage(2, 2, 1);
    image.pixels = {1.0f, 2.0f, 3.0f, 4.0f};
    // Columns -1 to 2 clamp to 0, 0, 1, 1 and rows 1 and 2 both clamp to 1, so the bottom row
    // appears twice as 3, 3, 4, 4.
    const RefImage out = cropImage(image, -1, 1, 4, 2);
    EXPECT_EQ(out.pixels, (std::vector<float>{3.0f, 3.0f, 4.0f, 4.0f, 3.0f, 3.0f, 4.0f, 4.0f}));
}

TEST(CropImage, EmptySourceGivesZerosOfTheRequestedSize) {
    const RefImage out = cropImage(zeroImage(0, 5, 3), 2, 2, 3, 2);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.channels, 3);
    EXPECT_EQ(out.pixels, std::vector<float>(18, 0.0f));
}

} // namespace
} // namespace velloran
