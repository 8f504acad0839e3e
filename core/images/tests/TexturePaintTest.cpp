/*
 * Exercises brushes and whole-image operations on a paint, and the map sampling that reads
 * textures. A dab can be given as a centre and radius, or as explicit texel weights such as
 * brushTexelWeights returns; tests with exact numbers use explicit weights to keep the brush shape
 * out of the result. Texels are numbered row by row, so texel t is at column t % width and row t /
 * width. Pixel changes also widen a dirty rectangle, which takeDirty empties.
 */
#include "images/TexturePaint.h"

#include "images/Texture.h"
#include "images/sampleMapColor.h"
#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace velloran {
namespace {

TEST(brushTexelWeights, StaysOnTheConnectedSideOfAThinPart) {
    const auto strip = testkit::foldedStrip(0.1f);
    const TexturePaint paint(*strip, 84, 16, 0.0f);
    const Vec3f centre{0.3f, 0.5f, 0.0f};
    const float radius = 0.15f;
    bool upperSheetInReach = false;
    // Confirms that plain distance alone would pick the wrong sheet. The sheets are 0.1 apart and
    // the radius is 0.15, so without such a texel the test below would pass for any brush.
    for (std::size_t t = 0; t < paint.texels().positions.size(); ++t)
        upperSheetInReach = upperSheetInReach ||
                            (paint.texels().coverage[t] && paint.texels().positions[t].z > 0.05f &&
                             length(paint.texels().positions[t] - centre) < radius);
    ASSERT_TRUE(upperSheetInReach) << "the fixture must put the other sheet within the radius";

    const std::vector<TexelWeight> weights = brushTexelWeights(paint, centre, radius, {}, false);
    ASSERT_FALSE(weights.empty());
    for (const TexelWeight& w : weights) {
        // The centre is on the sheet at z = 0, so the brush has to follow the connected surface
        // and leave out near texels of the other sheet.
        EXPECT_EQ(paint.texels().positions[w.texel].z, 0.0f) << "texel " << w.texel;
        EXPECT_GT(w.weight, 0.0f);
    }
}

TEST(brushTexelWeights, GivesNothingForEmptyDabs) {
    const auto grid = testkit::gridScalp(4, 4);
    const TexturePaint paint(*grid, 16, 16, 0.0f);
    const struct {
        const char* name;
        Vec3f centre;
        float radius;
    } cases[] = {
        {"radius 0", {0.5f, 0.5f, 0}, 0.0f},
        {"negative radius", {0.5f, 0.5f, 0}, -1.0f},
        {"outside the grid", {5, 5, 5}, 0.2f},
        {"NaN centre", {std::nanf(""), 0.5f, 0}, 0.2f},
        {"infinite radius", {0.5f, 0.5f, 0}, INFINITY},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(brushTexelWeights(paint, c.centre, c.radius, {}, false).empty()) << c.name;
    // Shows that the same paint and centre do yield texels, so the empty results come from the
    // inputs above.
    EXPECT_FALSE(brushTexelWeights(paint, {0.5f, 0.5f, 0}, 0.2f, {}, false).empty());
}

TEST(TexturePaint, StampMovesTowardTheTargetWithinLimits) {
    const auto grid = testkit::gridScalp(1, 1);
    const struct {
        // The step is h = strength * weight, held to 0 to 1, and the result is old + h * (target -
        // old), clamped. From 0.2, the last case gives 0.2 + 0.5 * (0.6 - 0.2) = 0.4. In the
        // first, h would be 1.4 and overshoot to 1.04 without the cap.
        float strength, weight, target, expected;
    } cases[] = {
        {2.0f, 0.7f, 0.8f, 0.8f},  // h capped at 1
        {-1.0f, 1.0f, 0.8f, 0.2f}, // a negative strength changes nothing
        {1.0f, 1.0f, 1.5f, 1.0f},  // the result is clamped
        {0.5f, 1.0f, 0.6f, 0.4f},
    };
    for (const auto& c : cases) {
        TexturePaint paint(*grid, 4, 4, 0.2f);
        const int64_t changed = paint.stamp({{5, c.weight}}, c.strength, {c.target, 0, 0, 0}, 1);
        EXPECT_FLOAT_EQ(paint.pixels()[5], c.expected) << c.strength << " x " << c.weight;
        // A texel that keeps its value is not counted, even though it was in the dab.
        EXPECT_EQ(changed, c.expected != 0.2f ? 1 : 0);
    }
}

TEST(TexturePaint, StampHonoursTheChannelMask) {
    const auto grid = testkit::gridScalp(1, 1);
    TexturePaint gray(*grid, 4, 4, 0.0f);
    EXPECT_EQ(gray.stamp({{0, 1.0f}}, 1.0f, {1, 1, 1, 1}, 0), 1) << "gray ignores the mask";
    EXPECT_EQ(gray.pixels()[0], 1.0f);
    // A 4 x 4 image ends at texel 15, so 16 is the first index outside; it is skipped without an
    // error.
    EXPECT_EQ(gray.stamp({{16, 1.0f}}, 1.0f, {1, 1, 1, 1}, 1), 0) << "a texel outside the image";
    EXPECT_EQ(gray.smooth({{99, 1.0f}}, 1.0f, 1), 0);

    // Bit k of the mask enables channel k: 8 is alpha alone and 7 is red, green and blue.
    for (const auto& [mask, expected] : {std::pair{8, std::array<float, 4>{0.2f, 0.2f, 0.2f, 1}},
                                         std::pair{7, std::array<float, 4>{1, 1, 1, 0.2f}}}) {
        TexturePaint colour(*grid, 4, 4, std::array<float, 4>{0.2f, 0.2f, 0.2f, 0.2f});
        colour.stamp({{3, 1.0f}}, 1.0f, {1, 1, 1, 1}, mask);
        EXPECT_EQ(colour.rgba(3, 0), expected) << "mask " << mask;
        // A new paint starts out dirty all over, and a stamp on one texel must not shrink that.
        EXPECT_EQ(colour.dirty(), (TexelRect{0, 0, 4, 4})) << "still the whole image";
    }
}

TEST(TexturePaint, SmoothsAcrossASeamAndSkipsSettledTexels) {
    const auto scalp = testkit::twoIslandScalp(4);
    TexturePaint paint(*scalp, 16, 16, 0.0f);
    // The left half (image columns 8-15) holds 0, the right half (columns 0-7) 1.
    std::vector<float>& pixels = paint.mutablePixels();
    for (std::size_t t = 0; t < pixels.size(); ++t)
        pixels[t] = t % 16 < 8 ? 1.0f : 0.0f;
    // Drops the rectangle left by the setup, so that the later check sees only the smoothed texel.
    paint.takeDirty();
    // Row 8, column 15: the last column of the left half, whose neighbours over the seam are
    // stored in the other half of the image. Three of the nine averaged values are 1, which gives
    // 1/3.
    const uint64_t seam = 8 * 16 + 15;
    EXPECT_EQ(paint.smooth({{seam, 1.0f}}, 1.0f, 1), 1);
    EXPECT_NEAR(paint.pixels()[seam], 3.0f / 9.0f, 1e-6f) << "three neighbours across the seam";
    EXPECT_EQ(paint.dirty(), (TexelRect{15, 8, 16, 9}));

    // Columns 10 to 12 all hold 0, so the average equals the texel's own value and no strength can
    // move it.
    const uint64_t inner = 8 * 16 + 11;
    EXPECT_EQ(paint.smooth({{inner, 1.0f}}, -1.0f, 1), 0) << "equal neighbours";
    EXPECT_EQ(paint.pixels()[inner], 0.0f);
}

TEST(TexturePaint, DabFormsStampAndSmoothAroundACentre) {
    const auto grid = testkit::gridScalp(4, 4);
    TexturePaint paint(*grid, 16, 16, 0.0f);
    const int64_t stamped = paint.stamp({0.5f, 0.5f, 0}, 0.2f, 1.0f, 1.0f, {});
    EXPECT_GT(stamped, 0);
    // Column 8, row 7 touches the middle of the image and must take more than half of the target,
    // while the corner texel is out of the brush's reach.
    EXPECT_GT(paint.pixels()[7 * 16 + 8], 0.5f);
    EXPECT_EQ(paint.pixels()[0], 0.0f);
    // The radius is wider than the stamp's, so it takes in the rim of the dab, where neighbours
    // differ and smoothing has something to change.
    EXPECT_GT(paint.smooth({0.5f, 0.5f, 0}, 0.3f, 1.0f, {}, 1), 0);
    for (const float v : paint.pixels())
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
}

TEST(TexturePaint, WholeImageOperations) {
    const auto grid = testkit::gridScalp(1, 1);
    TexturePaint colour(*grid, 4, 4, std::array<float, 4>{0, 0, 0, 0.25f});
    colour.fill(0.5f);
    // fill sets the three colours and keeps alpha at 0.25.
    EXPECT_EQ(colour.rgba(1, 1), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.25f}));
    colour.setChannels(1);
    EXPECT_EQ(colour.channels(), 1);
    EXPECT_NEAR(colour.pixels()[0], 0.5f, 1e-6f);
    colour.assign([](const TexelSample& s) {
        return std::array<float, 4>{s.triangle == 0 ? 2.0f : 0.0f, 0, 0, 0};
    });
    EXPECT_EQ(colour.pixels()[7], 2.0f) << "assign writes unclamped";
    // The texel held 0.5 before, so 0 shows that assign wrote it too, from a triangle other than
    // 0.
    EXPECT_EQ(colour.pixels()[3], 0.0f);

    try {
        TexturePaint bad(*grid, 0, 4, 0.0f);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "TexturePaint: the image needs a positive size");
    }
}

TEST(TexturePaint, CopiesATextureOfItsSize) {
    const auto grid = testkit::gridScalp(1, 1);
    std::vector<float> pixels;
    // Red counts up by texel and green is beyond the paint's range. Column 3 of row 1 is texel 7,
    // so red reads 0.7 there and green is clamped to 1.
    for (int i = 0; i < 8; ++i)
        pixels.insert(pixels.end(), {0.1f * static_cast<float>(i), 2.0f, 0.0f, 0.5f});
    const Texture texture(4, 2, pixels, 8);
    const TexturePaint colour(*grid, texture, 4);
    EXPECT_EQ(colour.width(), 4);
    EXPECT_EQ(colour.height(), 2);
    EXPECT_EQ(colour.rgba(3, 1), (std::array<float, 4>{0.7f, 1.0f, 0.0f, 0.5f}));
    const TexturePaint gray(*grid, texture, 1);
    // Luminance comes before clamping: 0.7152 * 2 = 1.43 becomes 1, whereas clamping green first
    // would leave 0.7152.
    EXPECT_EQ(gray.pixels()[0], 1.0f) << "the luminance 1.43 clamped";
    EXPECT_THROW(TexturePaint(*grid, texture, 3), std::invalid_argument);
}

TEST(sampleMapColor, ClampsToTheEdgeTexelCentres) {
    const Texture texture(4, 1, {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1}, 32);
    // Wrapping would blend the first and last texels to 1.5 here; clamping to the centre of the
    // edge texel keeps 0.
    EXPECT_EQ(sampleMapColor(texture, 0.0f, 0.5f)[0], 0.0f) << "u = 0 samples at 0.125";
    EXPECT_EQ(sampleMapColor(texture, 1.0f, 0.5f)[0], 3.0f) << "u = 1 samples at 0.875";
    // u = 0.25 is midway between the centres 0.125 and 0.375, so red is 0.5 before the luminance
    // weight.
    EXPECT_FLOAT_EQ(sampleMapGray(texture, 0.25f, 0.5f), 0.2126f * 0.5f);
}

} // namespace
} // namespace velloran
