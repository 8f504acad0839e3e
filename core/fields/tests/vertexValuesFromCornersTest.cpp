/*
 * Checks the way back from corner colours to vertex values. One channel is enough when the corners
 * are opaque grey; otherwise four are kept. Corners that share a vertex are resolved by order, and
 * vertices without a coloured corner get zeros.
 */
#include "fields/vertexValuesFromCorners.h"

#include "scalpFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using Colors = std::vector<ScalpMesh::Color>;

TEST(vertexValuesFromCorners, GreyOpaqueCornersGiveOneChannel) {
    const auto scalp = fieldstest::twoPieceScalp();
    const VertexValues grey = vertexValuesFromCorners(*scalp, Colors(6, {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(grey.channels, 1);
    EXPECT_EQ(grey.values, std::vector<float>(6, 0.5f));
}

TEST(vertexValuesFromCorners, AnyOtherCornerGivesFourChannels) {
    const auto scalp = fieldstest::twoPieceScalp();
    // One corner in six is enough to need four channels: by its alpha, by a green that differs, or
    // by NaN, which is not equal even to itself.
    for (const ScalpMesh::Color odd :
         {ScalpMesh::Color{0.5f, 0.5f, 0.5f, 0.9f}, ScalpMesh::Color{0.5f, 0.4f, 0.5f, 1},
          ScalpMesh::Color{NAN, NAN, NAN, 1}}) {
        Colors colors(6, {0.5f, 0.5f, 0.5f, 1});
        colors[4] = odd;
        const VertexValues values = vertexValuesFromCorners(*scalp, colors);
        EXPECT_EQ(values.channels, 4) << odd[1] << " " << odd[3];
        ASSERT_EQ(values.values.size(), 24u);
        // Corner 4 lies on vertex 4 of this scalp, so its green is entry 17.
        const float green = values.values[4 * 4 + 1];
        EXPECT_TRUE(green == odd[1] || (std::isnan(green) && std::isnan(odd[1])))
            << "vertex 4 takes its corner's colour, not " << green;
    }
}

TEST(vertexValuesFromCorners, TheLastCornerOfAVertexWinsAndUnusedVerticesStayZero) {
    // Vertex 0 shared by both triangles; vertex 5 used by none.
    auto scalp = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}, {1, 4, 3}});
    // Six colours cover the first two triangles only. Vertex 0 is on corners 0 and 3 and ends with
    // the later 0.4. Vertex 4 occurs only in the third triangle, so it stays 0 like the unused
    // vertex 5.
    const Colors colors = {{0.1f, 0.1f, 0.1f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.3f, 0.3f, 0.3f, 1},
                           {0.4f, 0.4f, 0.4f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0.6f, 0.6f, 0.6f, 1}};
    const VertexValues values = vertexValuesFromCorners(*scalp, colors);
    EXPECT_EQ(values.channels, 1);
    EXPECT_EQ(values.values, (std::vector<float>{0.4f, 0.2f, 0.3f, 0.6f, 0, 0}))
        << "the third triangle has no colours and is skipped";
}

} // namespace
} // namespace velloran
