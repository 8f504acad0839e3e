/*
 * Checks bilinear reads where pixel centres lie at half-integer coordinates, including reads
 * outside the image and from empty images.
 */
#include "reference/sampleImage.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

RefImage ramp3x2() {
    RefImage image = zeroImage(3, 2, 1);
    image.pixels = {0.0f, 1.0f, 2.0f, 10.0f, 11.0f, 12.0f};
    return image;
}

TEST(SampleImage, ReadsCentresExactlyAndEdgesRepeated) {
    const RefImage image = ramp3x2();
    // (2, 1) lies midway between four centres: (1 + 2 + 11 + 12) / 4 = 6.5. (-5, 9) clamps to
    // column 0 of row 1, which holds 10.
    struct Case {
        float x, y, expected;
    } cases[] = {{1.5f, 0.5f, 1.0f}, {2.5f, 1.5f, 12.0f},  {0.0f, 0.0f, 0.0f},  {1.0f, 0.5f, 0.5f},
                 {1.5f, 1.0f, 6.0f}, {-5.0f, 9.0f, 10.0f}, {9.0f, -1.0f, 2.0f}, {2.0f, 1.0f, 6.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(sampleImage(image, c.x, c.y, 0), c.expected) << c.x << ", " << c.y;
}

TEST(SampleImage, EmptyImageGivesZero) {
    EXPECT_EQ(sampleImage(RefImage{}, 0.5f, 0.5f, 0), 0.0f);
    EXPECT_EQ(sampleImage(zeroImage(4, 0, 1), 0.5f, 0.5f, 0), 0.0f);
}

} // namespace
} // namespace velloran
