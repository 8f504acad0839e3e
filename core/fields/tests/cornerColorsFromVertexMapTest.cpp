/*
 * Checks the spreading of per-vertex map values to the corners of the triangles, three per
 * triangle in triangle order, and the refusal of counts that do not fit.
 */
#include "fields/cornerColorsFromVertexMap.h"

#include "scalpFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran {
namespace {

using Colors = std::vector<ScalpMesh::Color>;

TEST(cornerColorsFromVertexMap, GivesEveryCornerItsVertexColour) {
    // The second triangle lists vertices 2, 1, 3, so corners 3 to 5 take 0.3, 0.2 and 0.4.
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    EXPECT_EQ(cornerColorsFromVertexMap({0.1f, 0.2f, 0.3f, 0.4f}, scalp, 1),
              (Colors{{0.1f, 0.1f, 0.1f, 1},
                      {0.2f, 0.2f, 0.2f, 1},
                      {0.3f, 0.3f, 0.3f, 1},
                      {0.3f, 0.3f, 0.3f, 1},
                      {0.2f, 0.2f, 0.2f, 1},
                      {0.4f, 0.4f, 0.4f, 1}}));
    std::vector<float> rgba;
    // Vertex v holds 4v to 4v + 3, so corner 5, on vertex 3, reads 12 to 15.
    for (int i = 0; i < 16; ++i)
        rgba.push_back(static_cast<float>(i));
    const Colors colors = cornerColorsFromVertexMap(rgba, scalp, 4);
    ASSERT_EQ(colors.size(), 6u);
    EXPECT_EQ(colors[5], (ScalpMesh::Color{12, 13, 14, 15}));
    EXPECT_EQ(colors[1], (ScalpMesh::Color{4, 5, 6, 7}));
}

TEST(cornerColorsFromVertexMap, RefusesWrongCounts) {
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_THROW(cornerColorsFromVertexMap({1, 2}, scalp, 1), std::invalid_argument);
    // Six values would fit three vertices, so it is the channel count of 2 that is refused.
    EXPECT_THROW(cornerColorsFromVertexMap({1, 2, 3, 4, 5, 6}, scalp, 2), std::invalid_argument);
}

} // namespace
} // namespace velloran
