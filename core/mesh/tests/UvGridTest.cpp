/*
 * Checks the lookup from a UV to the triangle and weights that hold it, and the tangents and
 * frames derived from the same corner UVs. A found root has the triangle number in face and the
 * weights of its second and third corners in u and v; a miss has face -1. The meshes have few
 * triangles or a regular layout, so expected roots come from hand-worked weights or from turning
 * the root back into a UV.
 */
#include "mesh/UvGrid.h"

#include "mesh/ScalpMesh.h"

#include "uvPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace velloran {
namespace {

using testkit::makeUvPatch;

// A mesh of separate triangles, one per entry, with the given corner UVs; the positions are the
// UVs in z = 0.
ScalpMesh uvTriangles(const std::vector<std::array<ScalpMesh::Uv, 3>>& corners) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    for (const auto& tri : corners) {
        // Corners are never shared between triangles, so points and corner UVs run in the same
        // order, three per triangle.
        const int first = static_cast<int>(points.size());
        for (const ScalpMesh::Uv& uv : tri) {
            points.push_back({uv[0], uv[1], 0.0f});
            uvs.push_back(uv);
        }
        triangles.push_back({first, first + 1, first + 2});
    }
    ScalpMesh mesh(std::move(points), std::move(triangles));
    mesh.setCornerUvs(std::move(uvs));
    return mesh;
}

void expectRoot(const StrandRoot& root, int32_t face, float u, float v, const char* what) {
    EXPECT_EQ(root.face, face) << what;
    EXPECT_NEAR(root.u, u, 2e-6f) << what;
    EXPECT_NEAR(root.v, v, 2e-6f) << what;
}

TEST(UvGrid, ResolutionIsTheTruncatedRootClamped) {
    struct Case {
        uint64_t triangles;
        int32_t resolution;
    };
    // 1024 squared is 1048576, so one triangle fewer still gives 1023, and 2 to the power 40 is
    // held at the upper limit of 1024.
    const std::vector<Case> cases = {
        {0, 1}, {1, 1},          {3, 1},          {4, 2},          {8, 2},
        {9, 3}, {1048575, 1023}, {1048576, 1024}, {2000000, 1024}, {uint64_t{1} << 40, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(uvGridResolution(c.triangles), c.resolution) << c.triangles;
    EXPECT_EQ(UvGrid(makeUvPatch(1)).resolution(), 1);
    EXPECT_EQ(UvGrid(makeUvPatch(4)).resolution(), 5); // 32 triangles
}

TEST(UvGrid, FindsTheTriangleHoldingEachUv) {
    const ScalpMesh patch = makeUvPatch(17, 0.3f, 2.0f);
    const UvGrid grid(patch);
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> uv(0.0f, 2.0f);
    for (int k = 0; k < 2000; ++k) {
        const float u = uv(rng), v = uv(rng);
        const StrandRoot root = grid.find(u, v);
        ASSERT_GE(root.face, 0) << u << ", " << v;
        // Turning the root back into a UV checks the triangle and its weights together, whichever
        // triangle a UV on a shared edge went to.
        const ScalpMesh::Uv back = patch.uvAt(root);
        EXPECT_NEAR(back[0], u, 1e-5f);
        EXPECT_NEAR(back[1], v, 1e-5f);
        EXPECT_GE(root.u, 0.0f);
        EXPECT_GE(root.v, 0.0f);
        EXPECT_LE(root.u + root.v, 1.0f + 1e-6f);
    }
}

TEST(UvGrid, ScalpsWithoutUvsGiveAnEmptyGrid) {
    const ScalpMesh empty;
    const ScalpMesh noUvs({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (const ScalpMesh* mesh : {&empty, &noUvs}) {
        const UvGrid grid(*mesh);
        EXPECT_EQ(grid.resolution(), 0);
        expectRoot(grid.find(0.0f, 0.0f), -1, 0, 0, "no UVs");
        Mat3f frame;
        float size = 0.0f;
        EXPECT_FALSE(uvFrameAt(*mesh, {0, 0.2f, 0.2f}, frame, size));
    }
}

TEST(UvGrid, BordersEdgesAndOverlaps) {
    const ScalpMesh square = makeUvPatch(1); // (0,0),(1,0),(1,1) then (0,0),(1,1),(0,1)
    const UvGrid grid(square);
    // Within 1e-4 outside the rectangle: found and clamped onto the border; beyond: nothing.
    expectRoot(grid.find(0.5f, -0.00005f), 0, 0.50005f, 0.0f, "below the rectangle");
    // In the first triangle v is 0.25 and u is 1.00005 - 0.25 = 0.75005. They add up to 1.00005,
    // so both are divided by that sum to land on the border.
    expectRoot(grid.find(1.00005f, 0.25f), 0, 0.75005f / 1.00005f, 0.25f / 1.00005f,
               "right of the rectangle");
    expectRoot(grid.find(0.5f, -0.001f), -1, 0, 0, "too far below");
    expectRoot(grid.find(-0.001f, 0.5f), -1, 0, 0, "too far left");
    // On the shared diagonal: the first triangle, with its own weights.
    expectRoot(grid.find(0.5f, 0.5f), 0, 0.0f, 0.5f, "shared edge");
    expectRoot(grid.find(0.25f, 0.75f), 1, 0.25f, 0.5f, "inside the second");

    // Of two overlapping triangles the one the UV lies deeper in wins.
    const ScalpMesh overlap =
        uvTriangles({{{{0, 0}, {1, 0}, {0, 1}}}, {{{0, 0}, {0.5f, 0}, {0, 0.5f}}}});
    const UvGrid overlapGrid(overlap);
    // Depth goes by the smallest of the three weights, not by distance in UV: 0.2 in the small
    // triangle against 0.1 in the large one.
    expectRoot(overlapGrid.find(0.1f, 0.1f), 1, 0.2f, 0.2f, "deeper in the small one");
    expectRoot(overlapGrid.find(0.1f, 0.5f), 0, 0.1f, 0.5f, "only in the large one");
}

TEST(UvGrid, CollinearUvsAreNeverFound) {
    // The second triangle's UVs lie on one line across the first one's.
    const ScalpMesh mesh =
        uvTriangles({{{{0, 0}, {1, 0}, {0, 1}}}, {{{0, 0}, {0.5f, 0.25f}, {1, 0.5f}}}});
    const UvGrid grid(mesh);
    EXPECT_EQ(grid.find(0.5f, 0.25f).face, 0);
    // On the second triangle's line but outside the first, since 0.9 + 0.45 is over 1: a triangle
    // without UV area holds nothing.
    EXPECT_EQ(grid.find(0.9f, 0.45f).face, -1);
    Mat3f frame;
    float size = 0.0f;
    EXPECT_FALSE(uvFrameAt(mesh, {1, 0.3f, 0.3f}, frame, size));
}

TEST(UvGrid, BrokenUvsGiveNoUndefinedCells) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ScalpMesh mesh =
        uvTriangles({{{{0, 0}, {1, 0}, {0, 1}}}, {{{nan, 0}, {inf, 1}, {-inf, nan}}}});
    const UvGrid grid(mesh);
    EXPECT_EQ(grid.resolution(), 1);
    // The non-finite corners must not spoil the grid's bounds, or the sound triangle would be lost
    // with them.
    EXPECT_EQ(grid.find(0.25f, 0.25f).face, 0);
    EXPECT_EQ(grid.find(nan, 0.25f).face, -1);
}

// Expanded along the first row. For a frame of unit columns, +1 means orthogonal and right-handed,
// -1 mirrored.
float determinant(const Mat3f& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

TEST(UvTangent, IsThePositionsDerivativeAlongU) {
    // Positions are the UVs scaled: x = 2 u, y = 3 v.
    ScalpMesh mesh({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {1, 1, 1}}, {{0, 1, 2}, {0, 1, 3}, {0, 1, 2}});
    // Three UVs per triangle: the second triangle's lie on the line v = 0, and the third swaps its
    // last two, so u grows towards (0, 3, 0).
    mesh.setCornerUvs({{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 0}, {0, 1}, {1, 0}});
    const Vec3f along = uvTangent(mesh, 0);
    EXPECT_NEAR(along.x, 2.0f, 1e-6f);
    EXPECT_NEAR(along.y, 0.0f, 1e-6f);
    EXPECT_NEAR(along.z, 0.0f, 1e-6f);
    EXPECT_EQ(uvTangent(mesh, 1), (Vec3f{})) << "collinear UVs";
    const Vec3f swapped = uvTangent(mesh, 2);
    EXPECT_NEAR(swapped.y, 3.0f, 1e-6f) << "u runs along the third corner";
    EXPECT_EQ(uvTangent(mesh, 3), (Vec3f{})) << "past the triangles";
    const ScalpMesh bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_EQ(uvTangent(bare, 0), (Vec3f{})) << "no UVs";
}

TEST(UvGrid, UvFramesFollowIncreasingU) {
    // A flat triangle whose UVs equal its positions, and one mirrored in u: u = 1 - x / 4.
    const ScalpMesh plain = uvTriangles({{{{0, 0}, {4, 0}, {0, 4}}}});
    ScalpMesh mirrored({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 1, 2}});
    mirrored.setCornerUvs({{1, 0}, {0, 0}, {1, 1}});
    struct Case {
        const ScalpMesh* mesh;
        Vec3f tangent, binormal;
        float size;
    };
    // The mirrored mesh covers 4 units of x while u falls from 1 to 0, hence the reversed tangent
    // and the size of 4. Its binormal is the normal crossed with the tangent, which gives -y
    // although v grows along +y, and so the frame stays right-handed.
    const std::vector<Case> cases = {
        {&plain, {1, 0, 0}, {0, 1, 0}, 1.0f},
        {&mirrored, {-1, 0, 0}, {0, -1, 0}, 4.0f},
    };
    for (const Case& c : cases) {
        Mat3f frame;
        float size = 0.0f;
        ASSERT_TRUE(uvFrameAt(*c.mesh, {0, 0.25f, 0.25f}, frame, size));
        EXPECT_EQ(frame.column(0), c.tangent);
        EXPECT_EQ(frame.column(1), c.binormal);
        EXPECT_EQ(frame.column(2), (Vec3f{0, 0, 1}));
        EXPECT_FLOAT_EQ(determinant(frame), 1.0f);
        EXPECT_FLOAT_EQ(size, c.size);
    }
    Mat3f frame;
    float size = 0.0f;
    // The mesh has one triangle, so face 1 is past the end, and -1 is what a failed lookup gives.
    EXPECT_FALSE(uvFrameAt(plain, {1, 0.25f, 0.25f}, frame, size));
    EXPECT_FALSE(uvFrameAt(plain, {-1, 0, 0}, frame, size));
}

} // namespace
} // namespace velloran
