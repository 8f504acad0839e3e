/*
 * Spreads one named per-guide number over a small scalp grid, first as a value per vertex and then
 * as an 8 by 8 texture. Both come from the same guides, so the texture's clamping shows against
 * the unclamped vertex values.
 */
#include "images/guideLayerMaps.h"

#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

Guide guideAt(const Vec3f& root, std::map<std::string, float> attributes) {
    Guide guide;
    guide.points = {root, root + Vec3f{0, 0, 1}};
    guide.attributes = std::move(attributes);
    return guide;
}

TEST(guideLayerMaps, SpreadsAGuideAttributeOverTheScalp) {
    const auto grid = testkit::gridScalp(2, 2);
    std::vector<Guide> guides{guideAt({0, 0, 0}, {{"clump", 2.0f}}), guideAt({1, 1, 0}, {}),
                              Guide{}};
    // A 2 by 2 grid has 3 by 3 = 9 vertices. The centre, 4, averages 2 and 0 to 1; the guide with
    // no points must not shift it.
    const std::vector<float> vertices = guideLayerVertexMap(guides, "clump", *grid);
    ASSERT_EQ(vertices.size(), 9u);
    EXPECT_EQ(vertices[0], 2.0f) << "kept unclamped";
    EXPECT_EQ(vertices[8], 0.0f) << "a guide without the attribute counts 0";
    EXPECT_FLOAT_EQ(vertices[4], 1.0f) << "midway";

    const TexturePaint texture = guideLayerTexture(guides, "clump", *grid, 8, 8);
    // Index 56 starts the last row and index 7 ends the first.
    EXPECT_EQ(texture.pixels()[7 * 8], 1.0f) << "clamped";
    EXPECT_NEAR(texture.pixels()[7], 0.0f, 0.01f);
}

} // namespace
} // namespace velloran
