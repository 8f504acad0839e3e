/*
 * Checks texture sampling for single images and for UDIM tile sets. A single image wraps around in
 * both directions and blends between texel centres, whereas a tile set picks a file by the whole
 * parts of u and v and gives zero where there is none. Tiles are decoded when first sampled, so
 * the size, byte count and error of a set depend on what was sampled before, even on a const
 * Texture. The tile tests write their PNG files before they sample.
 */
#include "images/Texture.h"
#include "imageTestSupport.h"
#include "images/TextureError.h"
#include "images/writePng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

using Rgba = std::array<float, 4>;

Texture makeTexture(int32_t width, int32_t height, const std::vector<Rgba>& texels) {
    std::vector<float> pixels;
    for (const Rgba& t : texels)
        pixels.insert(pixels.end(), t.begin(), t.end());
    return Texture(width, height, std::move(pixels), 8);
}

Rgba mix(const Rgba& a, const Rgba& b, float t) {
    Rgba out;
    // The same a + (b - a) * t per channel as a bilinear step. The inputs used with it are exact
    // in binary, so results can be compared without a tolerance.
    for (int k = 0; k < 4; ++k)
        out[k] = a[k] + (b[k] - a[k]) * t;
    return out;
}

TEST(Texture, RefusesSizesThatDoNotMatch) {
    // Values needed are width * height * 4. The zero sizes match their empty data, and -1 * -1 * 4
    // matches 4 values, so those cases are caught only by requiring positive sizes; 15 and 17 miss
    // the 16 that 2 x 2 needs.
    const struct {
        int32_t width, height;
        std::size_t values;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {-1, -1, 4}, {2, 2, 15}, {2, 2, 17}};
    for (const auto& c : cases) {
        try {
            Texture(c.width, c.height, std::vector<float>(c.values), 8);
            ADD_FAILURE() << "no error";
        } catch (const TextureError& error) {
            EXPECT_STREQ(error.what(), "Texture: size does not match its data");
        }
    }
    try {
        Texture("skin.<udim>.png");
        ADD_FAILURE() << "no error";
    } catch (const TextureError& error) {
        EXPECT_STREQ(error.what(), "Texture: a UDIM pattern needs <UDIM>");
    }
}

TEST(Texture, SamplesBilinearlyAndWraps) {
    const Rgba a = {1, 0, 0.25f, 1};
    const Rgba b = {0, 1, 0.75f, 0.5f};
    const Texture row = makeTexture(2, 1, {a, b});
    const Rgba middle = mix(a, b, 0.5f);
    // The centres are at u 0.25 and 0.75. A coordinate maps to u * 2 - 0.5, so 0.375 is a quarter
    // of the way from a to b, and u = 0 lands at -0.5, halfway between a and the wrapped b. A
    // single row makes v irrelevant.
    const struct {
        float u, v;
        Rgba expected;
    } cases[] = {
        {0.25f, 0.5f, a},     {0.75f, 0.5f, b},
        {0.0f, 0.5f, middle}, {1.0f, 0.5f, middle},
        {1.25f, 0.5f, a},     {-0.75f, 0.3f, a},
        {0.5f, 0.5f, middle}, {0.375f, 7.0f, mix(a, b, 0.25f)},
        {-3.25f, 0.5f, b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "u " << c.u << ", v " << c.v);
        EXPECT_EQ(row.sample(c.u, c.v), c.expected);
    }
    // Row 0 is the top of the picture: v near 1 reads it, v near 0 the bottom row.
    const Rgba top = {1, 1, 1, 1};
    const Rgba bottom = {0, 0, 0, 1};
    const Texture column = makeTexture(1, 2, {top, bottom});
    EXPECT_EQ(column.sample(0.5f, 0.75f), top);
    EXPECT_EQ(column.sample(0.5f, 0.25f), bottom);
    const Rgba high = column.sample(0.5f, 0.9f);
    const Rgba low = column.sample(0.5f, 0.1f);
    // v = 0.9 is (1 - 0.9) * 2 - 0.5 = -0.3 rows from the top centre, so 0.3 of the bottom row
    // wraps in and leaves 0.7. v = 0.1 mirrors this.
    EXPECT_FLOAT_EQ(high[0], 0.7f);
    EXPECT_FLOAT_EQ(low[0], 0.3f);
}

TEST(Texture, ExtremeCoordinatesStayInsideTheImage) {
    const Rgba texel = {0.2f, 0.4f, 0.6f, 0.8f};
    const Texture single = makeTexture(1, 1, {texel});
    for (const float u : {0.0f, 0.5f, -7.3f, 123.4f, 1e30f, -1e30f})
        EXPECT_EQ(single.sample(u, u * 0.5f + 0.1f), texel) << u;

    const Rgba a = {1, 0, 0, 1};
    const Rgba b = {0, 1, 0, 1};
    const Rgba c = {0, 0, 1, 1};
    const Texture three = makeTexture(3, 1, {a, b, c});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Coordinates that are not finite give NaN instead of a texel, so a bad input stays visible in
    // the result.
    for (const float u : {nan, infinity, -infinity}) {
        const Rgba sample = three.sample(u, 0.5f);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isnan(sample[k])) << u;
        const Rgba vertical = three.sample(0.5f, u);
        EXPECT_TRUE(std::isnan(vertical[0])) << u;
    }
    // Floors beyond 32 bits read a texel of the image, not past it.
    for (const float u : {1e30f, -1e30f, 3e9f, -3e9f, 2147483648.0f}) {
        const Rgba sample = three.sample(u, 0.5f);
        EXPECT_TRUE(sample == a || sample == b || sample == c) << u;
    }
}

class TextureTiles : public testkit::ImageFolderTest {
protected:
    // A 2 x 2 tile whose grey value is `grey`.
    void writeTile(int tile, uint8_t grey, int32_t size = 2) {
        // One gray channel, the same in all texels, so a tile samples to one value wherever it is
        // hit: 51 reads as 0.2 and 204 as 0.8.
        writePngFile(file("t." + std::to_string(tile) + ".png"), size, size, 1,
                     std::vector<uint8_t>(std::size_t(size) * size, grey));
    }
    std::string pattern() const { return file("t.<UDIM>.png"); }
};

TEST_F(TextureTiles, SamplesTheTileUnderTheCoordinate) {
    // The tile number is 1001 + floor(u) + 10 * floor(v), so 1002 covers u 1 to 2 and 1011 covers
    // v 1 to 2.
    writeTile(1002, 51);
    writeTile(1011, 204);
    const Texture set(pattern());
    const Rgba zero = {0, 0, 0, 0};
    // u = 10 has to be refused by range: the formula alone would give 1011, a tile that exists
    // here, and return 0.8.
    const struct {
        float u, v;
        Rgba expected;
    } cases[] = {
        {1.5f, 0.5f, {0.2f, 0.2f, 0.2f, 1}},
        {0.5f, 1.5f, {0.8f, 0.8f, 0.8f, 1}},
        {1.99f, 0.01f, {0.2f, 0.2f, 0.2f, 1}},
        {0.5f, 0.5f, zero}, // tile 1001 is missing
        {10.0f, 0.5f, zero},
        {-0.01f, 0.5f, zero},
        {0.5f, 10.0f, zero},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, zero},
        {0.5f, std::numeric_limits<float>::quiet_NaN(), zero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "u " << c.u << ", v " << c.v);
        EXPECT_EQ(set.sample(c.u, c.v), c.expected);
    }
    EXPECT_EQ(set.tile(1), set.tile(1)) << "a tile is decoded once";
    // Indices count from tile 1001, so 0 is the absent 1001 and 100 is one past the last tile.
    // Both give the shared missing tile.
    EXPECT_EQ(set.tile(0), Texture::missingTile());
    EXPECT_EQ(set.tile(100), Texture::missingTile());
    // Only the two decoded tiles count, each 2 x 2 texels of four floats, 16 bytes per texel.
    EXPECT_EQ(set.bytes(), 2u * 2 * 2 * 16);
    EXPECT_EQ(set.width(), 0) << "tile 1001 is missing";
    // An absent file is a normal gap in a set and is not reported as an error.
    EXPECT_EQ(set.tileError(), "");
    EXPECT_EQ(set.image(), nullptr);
}

TEST_F(TextureTiles, SizeComesFromTile1001OnceLoaded) {
    writeTile(1001, 10, 4);
    writeTile(1002, 20, 2);
    const Texture set(pattern());
    // Nothing has been sampled yet, so no tile is decoded, although the files exist.
    EXPECT_EQ(set.width(), 0);
    EXPECT_EQ(set.bytes(), 0u);
    set.sample(1.5f, 0.5f);
    EXPECT_EQ(set.width(), 0) << "only tile 1002 is loaded";
    set.sample(0.5f, 0.5f);
    EXPECT_EQ(set.width(), 4);
    EXPECT_EQ(set.height(), 4);
    // Both tiles are now held: 16 + 4 texels of 16 bytes make 320.
    EXPECT_EQ(set.bytes(), (4u * 4 + 2 * 2) * 16);
}

TEST_F(TextureTiles, ABrokenTileSamplesZeroAndKeepsItsError) {
    testkit::writeText(file("t.1003.png"), "not an image");
    writeTile(1004, 255);
    const Texture set(pattern());
    // u = 2.5 falls in tile 1003, whose file exists but does not decode; sampling gives zero
    // instead of throwing.
    EXPECT_EQ(set.sample(2.5f, 0.5f), (Rgba{0, 0, 0, 0}));
    const std::string prefix = "cannot read '" + file("t.1003.png") + "': ";
    const std::string error = set.tileError();
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_GT(error.size(), prefix.size()) << "the decoder's reason follows";
    EXPECT_EQ(set.sample(3.5f, 0.5f), (Rgba{1, 1, 1, 1}));
    // Loading the good tile 1004 afterwards must not erase the earlier error.
    EXPECT_EQ(set.tileError(), error);
}

TEST(Texture, ASingleImageIsSharedAndMeasured) {
    const Texture texture = makeTexture(2, 3, std::vector<Rgba>(6, Rgba{0.5f, 0.5f, 0.5f, 1}));
    ASSERT_NE(texture.image(), nullptr);
    EXPECT_EQ(texture.image()->width, 2);
    EXPECT_EQ(texture.image()->bits, 8);
    EXPECT_EQ(texture.width(), 2);
    EXPECT_EQ(texture.height(), 3);
    EXPECT_EQ(texture.bytes(), 6u * 16);
    EXPECT_EQ(texture.pattern(), "");
    // A single image has no tiles, so even index 0 gives the missing tile; its pixels are reached
    // through image.
    EXPECT_EQ(texture.tile(0), Texture::missingTile());
}

} // namespace
} // namespace velloran
