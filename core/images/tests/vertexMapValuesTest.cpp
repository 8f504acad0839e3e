#include "images/vertexMapValues.h"

#include "images/Texture.h"
#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

TEST(vertexMapValueAt, BlendsValidLocationsAndIsNeutralOtherwise) {
    const auto grid = testkit::gridScalp(1, 1); // 4 vertices, 2 triangles
    const std::vector<float> gray{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(vertexMapValueAt(gray, *grid, {0, 1.0f, 0.0f}), 0.2f) << "corner 1 exactly";
    EXPECT_FLOAT_EQ(vertexMapValueAt(gray, *grid, {0, 0.5f, 0.5f}), 0.5f * (0.2f + 0.4f));
    const std::vector<float> colour(16, 0.5f);
    const std::array<float, 4> neutral{0, 0, 0, 1};
    const struct {
        const char* name;
        StrandRoot location;
        std::size_t grayValues;
    } cases[] = {{"no triangle", {-1, 0, 0}, 4},
                 {"past the triangles", {2, 0, 0}, 4},
                 {"wrong length", {0, 0, 0}, 3}};
    for (const auto& c : cases) {
        const std::vector<float> values(c.grayValues, 0.7f);
        EXPECT_EQ(vertexMapValueAt(values, *grid, c.location), 0.0f) << c.name;
        EXPECT_EQ(vertexMapColorAt(c.grayValues == 4 ? colour : values, 4, *grid, c.location),
                  neutral)
            << c.name;
    }
    EXPECT_EQ(vertexMapColorAt(colour, 2, *grid, {0, 0, 0}), neutral);
    EXPECT_EQ(vertexMapColorAt(gray, 1, *grid, {0, 1.0f, 0.0f}),
              (std::array<float, 4>{0.2f, 0.2f, 0.2f, 1.0f}));
    EXPECT_EQ(vertexMapValuesAt(gray, *grid, {{0, 1, 0}, {-1, 0, 0}}),
              (std::vector<float>{0.2f, 0.0f}));
}

TEST(textureValuesAt, ReadsClampedGrayByUv) {
    const auto grid = testkit::gridScalp(1, 1);
    const Texture texture(2, 1, {3, 3, 3, 1, 0.25f, 0.25f, 0.25f, 1}, 32);
    const std::vector<float> values =
        textureValuesAt(texture, *grid, {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_NEAR(values[1], 0.25f, 1e-6f);
    EXPECT_EQ(values[2], 0.0f);
    ScalpMesh bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    EXPECT_THROW(textureValuesAt(texture, bare, {}), std::invalid_argument);
}

} // namespace
} // namespace velloran
