/*
 * Checks that scaleMeshGeometry turns a ScaleMesh into plain triangle geometry: indices pass
 * through unchanged, vectors become flat float arrays, and the two texture coordinates change
 * places. An empty mesh gives empty geometry.
 */
#include "display/scaleMeshGeometry.h"

#include "guideFixtures.h"
#include "mesh/ScaleMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(scaleMeshGeometry, CopiesEveryVertexWithItsCoordinateExchanged) {
    ScaleMesh mesh;
    mesh.positions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    mesh.normals = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.tangents = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    mesh.uvs = {{0.1f, 0.9f}, {0.2f, 0.8f}, {0.3f, 0.7f}};
    mesh.colors = {{0.5f, 0.25f, 0.125f}, {1, 0, 0}, {0, 1, 0}};
    // The second triangle repeats the first in reverse, so a change of winding or order would
    // show.
    mesh.indices = {0, 1, 2, 2, 1, 0};
    const DisplayGeometry g = scaleMeshGeometry(mesh);
    EXPECT_TRUE(g.triangles);
    EXPECT_FALSE(g.surface);
    ASSERT_EQ(g.vertexCount(), 3u);
    EXPECT_EQ(g.indices, mesh.indices);
    for (uint64_t v = 0; v < 3; ++v) {
        EXPECT_EQ(test::positionOf(g, v), mesh.positions[v]) << v;
        EXPECT_EQ(test::normalOf(g, v), mesh.normals[v]) << v;
        EXPECT_EQ((Vec3f{g.tangents[3 * v], g.tangents[3 * v + 1], g.tangents[3 * v + 2]}),
                  mesh.tangents[v])
            << v;
        EXPECT_EQ(test::colorOf(g, v), mesh.colors[v]) << v;
        // Colours gain a fourth component of 1, hence the stride of 4 against 3 for tangents.
        EXPECT_EQ(g.colors[4 * v + 3], 1.0f) << v;
        // Vertex 0 with uv (0.1, 0.9) must read (0.9, 0.1).
        EXPECT_EQ(g.texCoords[2 * v], mesh.uvs[v][1]) << v;
        EXPECT_EQ(g.texCoords[2 * v + 1], mesh.uvs[v][0]) << v;
    }
    EXPECT_TRUE(scaleMeshGeometry(ScaleMesh{}).isEmpty());
}

} // namespace
} // namespace velloran
