/*
 * Checks grayscale dilation and erosion with a disc: its exact shape, the treatment of the image
 * border, and results that do not vary with the number of threads.
 */
#include "reference/discMorphology.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <random>

namespace velloran {
namespace {

TEST(DiscMorphology, RadiusZeroIsTheIdentity) {
    RefImage image = zeroImage(4, 3, 1);
    image.pixels = {0.1f, 0.9f, 0.3f, 0.0f, 0.5f, 0.2f, 0.7f, 1.0f, 0.4f, 0.6f, 0.8f, 0.25f};
    EXPECT_EQ(dilateDisc(image, 0).pixels, image.pixels);
    EXPECT_EQ(erodeDisc(image, 0).pixels, image.pixels);
}

TEST(DiscMorphology, DiscShapeAndAllOnesStayOnes) {
    RefImage dot = zeroImage(9, 9, 1);
    dot.pixels[4 * 9 + 4] = 0.5f;
    const RefImage grown = dilateDisc(dot, 2);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // A pixel belongs to the disc when its squared distance is at most the squared radius:
            // (2, 0) gives 4 and is in, (2, 1) gives 5 and is out.
            const int d2 = (x - 4) * (x - 4) + (y - 4) * (y - 4);
            EXPECT_EQ(grown.at(x, y), d2 <= 4 ? 0.5f : 0.0f) << x << ", " << y;
        }
    RefImage ones = zeroImage(6, 5, 1);
    std::fill(ones.pixels.begin(), ones.pixels.end(), 1.0f);
    // The radius reaches past the border from each pixel, so the area outside must not count as 0.
    EXPECT_EQ(erodeDisc(ones, 3).pixels, ones.pixels);
    const RefImage shrunk = erodeDisc(grown, 1);
    EXPECT_EQ(shrunk.at(4, 4), 0.5f);
    // (5, 5) lies in the grown disc, but its neighbor (6, 5) is at squared distance 5, outside,
    // and pulls the minimum to 0.
    EXPECT_EQ(shrunk.at(5, 5), 0.0f);
}

TEST(ConcurrentDiscMorphology, SameResultAtAnyThreadCount) {
    RefImage image = zeroImage(97, 61, 1);
    // A fixed seed keeps the image the same from run to run.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> value(0.0f, 0.9f);
    for (float& v : image.pixels)
        v = value(random);
    setThreadCount(1);
    const RefImage serial = dilateDisc(image, 5);
    setThreadCount(0);
    EXPECT_EQ(dilateDisc(image, 5).pixels, serial.pixels);
}

} // namespace
} // namespace velloran
