/*
 * Checks how cagePolygons merges runs of triangles into polygons and how uvCagePolygons builds
 * matching polygons over UV values. A triangle corner has the number 3 * triangle + k, and a face
 * vertex is a position in the polygon mesh's indices. The two maps filled by cagePolygons link
 * these numberings, and faceVertexCorner is then passed to uvCagePolygons to find each face
 * vertex's UV.
 */
#include "mesh/cagePolygons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using Triangles = std::vector<std::array<int32_t, 3>>;

std::vector<int32_t> faceSizes(const PolygonMesh& mesh) {
    std::vector<int32_t> sizes;
    // offsets has one entry more than there are faces, so f + 1 stays in range for the last face.
    for (std::size_t f = 0; f < mesh.faceCount(); ++f)
        sizes.push_back(mesh.offsets[f + 1] - mesh.offsets[f]);
    return sizes;
}

TEST(CagePolygons, RebuildsDisksAndFallsBackToTriangles) {
    struct Case {
        std::string name;
        Triangles triangles;
        std::vector<int32_t> polygons;
        std::vector<int32_t> faceSizes;
    };
    const Triangles fan = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    // A square ring around a square hole: outer 0-3, inner 4-7.
    const Triangles annulus = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                               {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    // The third column gives the number of triangles per polygon, the fourth the expected face
    // sizes. A run that forms one disk becomes one face: 4 fan triangles give 6 corners. The
    // annulus has two boundary loops, the inner vertex is on no boundary, the flipped half runs
    // the edge 2-0 twice in the same direction, and the bow tie's triangles meet in a point. Those
    // runs stay triangles.
    const std::vector<Case> cases = {
        {"hexagon fan", fan, {4}, {6}},
        {"fan without polygons", fan, {}, {3, 3, 3, 3}},
        {"quad then triangle", {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}, {2, 1}, {4, 3}},
        {"empty polygon", {{0, 1, 2}, {0, 2, 3}}, {0, 2, 0}, {4}},
        {"two separate triangles", {{0, 1, 2}, {3, 4, 5}}, {2}, {3, 3}},
        {"annulus", annulus, {8}, {3, 3, 3, 3, 3, 3, 3, 3}},
        {"inner vertex", {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}}, {4}, {3, 3, 3, 3}},
        {"flipped half", {{0, 1, 2}, {0, 3, 2}}, {2}, {3, 3}},
        {"bow tie", {{0, 1, 2}, {0, 3, 4}}, {2}, {3, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> cornerFaceVertex, faceVertexCorner;
        const PolygonMesh mesh =
            cagePolygons(c.triangles, c.polygons, cornerFaceVertex, faceVertexCorner);
        EXPECT_EQ(faceSizes(mesh), c.faceSizes) << c.name;
        ASSERT_EQ(cornerFaceVertex.size(), 3 * c.triangles.size()) << c.name;
        ASSERT_EQ(faceVertexCorner.size(), mesh.indices.size()) << c.name;
        // Both maps agree with the vertices they connect.
        for (std::size_t t = 0; t < c.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                // Corners inside a polygon need a face vertex too, although several corners may
                // share one.
                const int32_t fv = cornerFaceVertex[3 * t + k];
                ASSERT_GE(fv, 0) << c.name;
                EXPECT_EQ(mesh.indices[fv], c.triangles[t][k]) << c.name;
            }
        for (std::size_t fv = 0; fv < mesh.indices.size(); ++fv) {
            const int32_t corner = faceVertexCorner[fv];
            EXPECT_EQ(c.triangles[corner / 3][corner % 3], mesh.indices[fv]) << c.name;
        }
    }
}

TEST(CagePolygons, WalksTheLoopFromTheFirstBoundaryEdge) {
    // Quad 0-1-2-3 as (0, 1, 2), (0, 2, 3): the loop starts at 0 and takes each edge's corner.
    std::vector<int32_t> cornerFaceVertex, faceVertexCorner;
    const Triangles quad = {{0, 1, 2}, {0, 2, 3}};
    const PolygonMesh mesh =
        cagePolygons(quad, std::vector<int32_t>{2}, cornerFaceVertex, faceVertexCorner);
    EXPECT_EQ(mesh.indices, (std::vector<int32_t>{0, 1, 2, 3}));
    // The boundary edges 0-1, 1-2, 2-3 and 3-0 start at the corners 0, 1, 4 and 5. Vertex 2 gets
    // corner 4 rather than 2, because the edge leaving corner 2 is the inner diagonal.
    EXPECT_EQ(faceVertexCorner, (std::vector<int32_t>{0, 1, 4, 5}));
    EXPECT_EQ(cornerFaceVertex, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(CagePolygons, UvCageWeldsOnlyIdenticalUvsOfOneVertex) {
    // Two quads sharing the edge 1-4; the right quad's UVs are cut along it.
    const Triangles triangles = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
    std::vector<int32_t> cornerFaceVertex, faceVertexCorner;
    const PolygonMesh cage =
        cagePolygons(triangles, std::vector<int32_t>{2, 2}, cornerFaceVertex, faceVertexCorner);
    const std::array<float, 2> p0{0, 0}, p1{0.4f, 0}, p3{0, 1}, p4{0.4f, 1};
    const std::array<float, 2> q1{0.6f, 0}, q2{1, 0}, q4{0.6f, 1}, q5{1, 1};
    // One UV per triangle corner. The faces take the corners 0, 1, 4, 5 and 6, 7, 10, 11, so the
    // left quad reads p1 and p4 on the seam and the right one q1 and q4.
    const std::vector<std::array<float, 2>> uvs = {p0, p1, p4, p0, p4, p3, q1, q2, q5, q1, q5, q4};
    const UvCage uv = uvCagePolygons(cage, faceVertexCorner, uvs);
    EXPECT_EQ(uv.polygons.offsets, cage.offsets);
    EXPECT_EQ(uv.values.size(), 8u); // 6 points, the two on the seam doubled
    EXPECT_EQ(uv.polygons.indices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (std::size_t k = 0; k < uv.polygons.indices.size(); ++k)
        EXPECT_EQ(uv.values[uv.polygons.indices[k]], uvs[faceVertexCorner[k]]) << k;

    // Without the cut the seam vertices are shared.
    const std::vector<std::array<float, 2>> joined = {p0, p1, p4, p0, p4, p3,
                                                      p1, q2, q5, p1, q5, p4};
    const UvCage welded = uvCagePolygons(cage, faceVertexCorner, joined);
    EXPECT_EQ(welded.values.size(), 6u);
    // Face vertices 4 and 1 are both cage vertex 1, and 7 and 2 are both vertex 4. With equal UVs
    // each pair now shares a value.
    EXPECT_EQ(welded.polygons.indices[4], welded.polygons.indices[1]);
    EXPECT_EQ(welded.polygons.indices[7], welded.polygons.indices[2]);
}

} // namespace
} // namespace velloran
