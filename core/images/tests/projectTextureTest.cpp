/*
 * Projects a small texture from one flat grid onto another and checks single texels that can be
 * worked out by hand. The old grid's UVs equal its x and y, so the sampled red tells which column
 * was read. The last test walks a table of bad inputs and compares the messages.
 */
#include "images/projectTexture.h"

#include "images/Texture.h"
#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

// A 4 x 4 texture whose red is its column / 3 and whose green is 0.5.
Texture columnTexture() {
    std::vector<float> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.insert(pixels.end(), {static_cast<float>(x) / 3.0f, 0.5f, 0.0f, 1.0f});
    return Texture(4, 4, pixels, 8);
}

TEST(projectTexture, LaysTheOldImageOverTheNewUvs) {
    const auto old = testkit::gridScalp(2, 2);
    const Texture texture = columnTexture();
    // A size of 0 x 0 takes the old image's. Texel (2, 1) has its centre at u = 2.5 / 4, the
    // centre of column 2, hence red 2/3.
    const TexturePaint same = projectTexture(texture, 4, *old, *old, BoundsFit{}, 0, 0);
    EXPECT_EQ(same.width(), 4) << "the old image's size";
    EXPECT_NEAR(same.rgba(2, 1)[0], 2.0f / 3.0f, 1e-5f);
    EXPECT_EQ(same.dirty(), (TexelRect{0, 0, 4, 4}));

    // The new scalp's UVs cover the left half of the square only.
    const auto half = testkit::gridScalp(2, 2, [](const Vec3f& p) {
        return ScalpMesh::Uv{0.5f * p.x, p.y};
    });
    // Texel 7 of 16 has its centre at u = 7.5 / 16 = 0.469, which is x = 0.9375 on the new scalp
    // and lies past the centre of the old image's last column. Texel 15 is at u = 0.969, where
    // there is no face.
    const TexturePaint colour = projectTexture(texture, 4, *old, *half, BoundsFit{}, 16, 8);
    EXPECT_EQ(colour.width(), 16);
    EXPECT_EQ(colour.height(), 8);
    EXPECT_EQ(colour.rgba(15, 3), (std::array<float, 4>{0, 0, 0, 1})) << "the fill";
    EXPECT_NEAR(colour.rgba(7, 3)[0], 1.0f, 1e-5f) << "the old image's right edge";
    const TexturePaint gray = projectTexture(texture, 1, *old, *half, BoundsFit{}, 16, 8);
    EXPECT_EQ(gray.pixels()[15], 0.0f);
    // Red and blue are 0 in the first column, so green's luminance weight times 0.5 is left.
    EXPECT_NEAR(gray.pixels()[0], 0.7152f * 0.5f, 1e-5f);
}

TEST(projectTexture, RefusesWhatItCannotProject) {
    const auto grid = testkit::gridScalp(1, 1);
    const ScalpMesh bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                         std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    const Texture texture = columnTexture();
    const Texture udim("maps/d.<UDIM>.png");
    const struct {
        const char* message;
        std::function<void()> call;
    } cases[] = {
        {"projectTexture: a map has 1 channel (gray) or 4 (color)",
         [&] { projectTexture(texture, 3, *grid, *grid, BoundsFit{}, 0, 0); }},
        {"a scalp map is one image over UVs 0-1: UDIM tile sets can't be used as scalp maps",
         [&] { projectTexture(udim, 1, *grid, *grid, BoundsFit{}, 0, 0); }},
        {"the old scalp has no UVs to read the texture map at",
         [&] { projectTexture(texture, 1, bare, *grid, BoundsFit{}, 0, 0); }},
        {"the new scalp has no UVs to paint a texture map on",
         [&] { projectTexture(texture, 1, *grid, bare, BoundsFit{}, 0, 0); }},
    };
    // An exception of another type is not caught here and fails the test.
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace velloran
