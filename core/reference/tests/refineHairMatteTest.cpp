/*
 * Checks which pixels refineHairMatte keeps, on a blue photo with red squares standing for hair.
 * Scene holds the photo, the input matte and the two per-pixel masks, and square paints into
 * several of them at once, so each test differs just in which ones it marks. The masks have the
 * same type and are passed as far, then inside; swapping them would still compile.
 */
#include "reference/refineHairMatte.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

constexpr int size = 64;
const float red[3] = {0.8f, 0.2f, 0.1f};
const float blue[3] = {0.1f, 0.1f, 0.8f};

struct Scene {
    RefImage image = zeroImage(size, size, 3);
    RefImage matte = zeroImage(size, size, 1);
    std::vector<uint8_t> far = std::vector<uint8_t>(size * size, 0);
    std::vector<uint8_t> inside = std::vector<uint8_t>(size * size, 0);

    Scene() {
        for (int p = 0; p < size * size; ++p)
            std::copy(blue, blue + 3, image.pixels.begin() + 3 * p);
    }
    // A red square [x0, x1)^2 in the photo, also in the matte and marked by `mark` when given.
    void square(int x0, int x1, bool inMatte, std::vector<uint8_t>* mark) {
        // One range serves both axes, so squares lie on the diagonal of the grid. It needs 0 <= x0
        // and x1 <= 64, as nothing is clipped.
        for (int y = x0; y < x1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t p = static_cast<std::size_t>(y * size + x);
                std::copy(red, red + 3, image.pixels.begin() + 3 * static_cast<std::ptrdiff_t>(p));
                if (inMatte)
                    matte.pixels[p] = 1.0f;
                if (mark)
                    (*mark)[p] = 1;
            }
    }
    float at(const RefImage& out, int x, int y) const {
        return out.pixels[static_cast<std::size_t>(y * size + x)];
    }
};

TEST(RefineHairMatte, KeepsCertainHairAndDropsADisconnectedBlob) {
    Scene scene;
    scene.square(4, 36, true, &scene.inside);
    // Pixels 44 to 51 are separated from the first square, which ends at 35, by 8 blue pixels.
    // Colour and matte are the same in both, so the missing connection to a hair sample is what
    // drops this one.
    scene.square(44, 52, true, nullptr); // hair-coloured, in the matte, but no hair sample
    const RefImage out = refineHairMatte(scene.image, scene.matte, {}, scene.far, scene.inside);
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(scene.at(out, 20, 20), 1.0f);
    EXPECT_EQ(scene.at(out, 48, 48), 0.0f);
    EXPECT_EQ(scene.at(out, 40, 40), 0.0f);
    // The result is binary, without soft edges.
    for (float v : out.pixels)
        ASSERT_TRUE(v == 0.0f || v == 1.0f) << v;
}

TEST(RefineHairMatte, ASeedOnFarPixelsIsStillHair) {
    Scene scene;
    scene.square(4, 36, true, &scene.inside);
    // This square is marked far instead of inside, so without a seed it goes.
    scene.square(44, 54, true, &scene.far);
    const RefImage without = refineHairMatte(scene.image, scene.matte, {}, scene.far, scene.inside);
    EXPECT_EQ(scene.at(without, 49, 49), 0.0f);
    EXPECT_EQ(scene.at(without, 20, 20), 1.0f);
    // The seed (49.5, 49.5) is the centre of pixel (49, 49). It is the one difference from the
    // call above, so it alone brings the square back.
    const RefImage with =
        refineHairMatte(scene.image, scene.matte, {{49.5f, 49.5f}}, scene.far, scene.inside);
    EXPECT_EQ(scene.at(with, 49, 49), 1.0f);
}

TEST(RefineHairMatte, NoHairSampleOrNoPixelsGiveNothing) {
    Scene scene;
    scene.square(8, 40, true, nullptr);
    const RefImage out = refineHairMatte(scene.image, scene.matte, {}, scene.far, scene.inside);
    // Matte and colour do not suffice without a sample: the output keeps its full size and is all
    // zero.
    EXPECT_EQ(out.pixels, std::vector<float>(size * size, 0.0f));
    const RefImage empty = refineHairMatte(RefImage{}, zeroImage(0, 0, 1), {}, {}, {});
    EXPECT_TRUE(empty.pixels.empty());
}

} // namespace
} // namespace velloran
