#include "operators/scatter/MeshBorder.h"
#include "mesh/ScalpMesh.h"
#include "scatterFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(MeshBorder, SamplesTheOpenEdgesWithTheirInwardDirections) {
    // Two triangles of a unit square: four open edges, the diagonal shared.
    const auto square = optest::flatScalp(1, 1.0f);
    const MeshBorder border(*square, 0.25f, 1.0f);
    ASSERT_EQ(border.edges.size(), 4u);
    // In ascending vertex pairs: (0, 1) bottom, (0, 2) left, (1, 3) right, (2, 3) top.
    const Vec3f inward[] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (std::size_t e = 0; e < 4; ++e) {
        EXPECT_NEAR(border.edges[e].inward.x, inward[e].x, 1e-6f) << e;
        EXPECT_NEAR(border.edges[e].inward.y, inward[e].y, 1e-6f) << e;
    }
    // Six samples on each edge of length 1 at spacing 0.25, ends included.
    EXPECT_EQ(border.samples.size(), 24u);
    EXPECT_EQ(border.nearestEdge({0.5f, 0.05f, 0.0f}), 0);
    EXPECT_EQ(border.nearestEdge({0.95f, 0.5f, 0.0f}), 2);
    // A corner sample is on two edges: the smaller index wins.
    EXPECT_EQ(border.nearestEdge({0.01f, 0.01f, 0.0f}), 0);
    EXPECT_EQ(border.nearestEdge({9.0f, 9.0f, 0.0f}), -1);

    // A closed mesh has no border.
    const ScalpMesh tetrahedron({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    const MeshBorder closed(tetrahedron, 0.25f, 1.0f);
    EXPECT_TRUE(closed.edges.empty());
    EXPECT_FALSE(closed.grid.has_value());
    EXPECT_EQ(closed.nearestEdge({0, 0, 0}), -1);
}

} // namespace
} // namespace velloran
