#include "mesh/LevelTopology.h"

#include "mesh/tests/cageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace velloran {
namespace {

using testkit::polygonsOf;

TEST(LevelTopology, NumbersEdgesByVertexPairAndRefinesInCornerOrder) {
    // A quad (0, 1, 2, 3) beside a triangle (1, 4, 2).
    const LevelTopology topo = LevelTopology::build(polygonsOf({{0, 1, 2, 3}, {1, 4, 2}}), 5);
    ASSERT_EQ(topo.edgeCount, 6);
    const std::vector<std::array<int32_t, 2>> pairs = {{0, 1}, {0, 3}, {1, 2},
                                                       {1, 4}, {2, 3}, {2, 4}};
    for (int32_t e = 0; e < topo.edgeCount; ++e) {
        const int32_t a = topo.edgeVertices[2 * e], b = topo.edgeVertices[2 * e + 1];
        EXPECT_EQ(std::min(a, b), pairs[e][0]) << e;
        EXPECT_EQ(std::max(a, b), pairs[e][1]) << e;
    }
    // Edge (1, 2): first used by the quad's face-vertex 1 (1 -> 2), then the triangle's 2 -> 1.
    EXPECT_EQ(topo.edgeVertices[4], 1);
    EXPECT_EQ(topo.edgeVertices[5], 2);
    EXPECT_EQ(topo.edgeFaces[4], 0);
    EXPECT_EQ(topo.edgeFaces[5], 1);
    EXPECT_EQ(topo.edgeFaces[1], -1);
    EXPECT_EQ(topo.faceVertexEdge, (std::vector<int32_t>{0, 2, 4, 1, 3, 5, 2}));

    // Vertex 1: neighbours ascending, faces in face-vertex order; boundary through 0 and 4.
    EXPECT_EQ(std::vector<int32_t>(topo.vertexNeighbours.begin() + topo.vertexEdgeOffsets[1],
                                   topo.vertexNeighbours.begin() + topo.vertexEdgeOffsets[2]),
              (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(std::vector<int32_t>(topo.vertexFaces.begin() + topo.vertexFaceOffsets[1],
                                   topo.vertexFaces.begin() + topo.vertexFaceOffsets[2]),
              (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(topo.boundaryNeighbours[2], 0);
    EXPECT_EQ(topo.boundaryNeighbours[3], 4);
    const std::vector<VertexKind> kinds = {VertexKind::Corner, VertexKind::Boundary,
                                           VertexKind::Boundary, VertexKind::Corner,
                                           VertexKind::Corner};
    EXPECT_EQ(topo.vertexKind, kinds);

    // Quad of face-vertex k: its vertex, V + its edge, V + E + face, V + previous edge.
    const PolygonMesh next = topo.refinedPolygons();
    EXPECT_EQ(next.offsets.size(), 8u);
    EXPECT_EQ(std::vector<int32_t>(next.indices.begin(), next.indices.begin() + 8),
              (std::vector<int32_t>{0, 5, 11, 6, 1, 7, 11, 5}));
    EXPECT_EQ(std::vector<int32_t>(next.indices.begin() + 16, next.indices.begin() + 20),
              (std::vector<int32_t>{1, 8, 12, 7}));
    EXPECT_EQ(topo.refinedVertexCount(), 5 + 6 + 2);
}

TEST(LevelTopology, TreatsNonManifoldAndDegenerateEdgesAsBoundaries) {
    // Three triangles on edge (0, 1), and one triangle with a repeated vertex.
    const LevelTopology topo =
        LevelTopology::build(polygonsOf({{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {5, 5, 6}}), 8);
    EXPECT_EQ(topo.edgeFaces[0 * 2 + 1], -1); // (0, 1) is edge 0
    for (int32_t e = 0; e < topo.edgeCount; ++e)
        if (topo.edgeVertices[2 * e] == topo.edgeVertices[2 * e + 1]) {
            EXPECT_EQ(topo.edgeFaces[2 * e + 1], -1) << e;
        }
    // The degenerate edge is no neighbour: 5 has only 6.
    EXPECT_EQ(topo.vertexEdgeOffsets[6] - topo.vertexEdgeOffsets[5], 1);
    EXPECT_EQ(topo.vertexKind[7], VertexKind::Corner); // unused
    EXPECT_EQ(topo.vertexKind[0], VertexKind::Corner); // four boundary edges
}

} // namespace
} // namespace velloran
