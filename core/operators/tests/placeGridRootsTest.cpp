/*
 * Checks how placeGridRoots lays a rows by columns grid over the scalp's UV square and puts a root
 * at each cell it keeps. The grid helper runs it at density 1 everywhere; the last test calls it
 * directly with a field that varies by triangle. Spots and ids run in parallel, and an id depends
 * on the cell, not on the triangle beneath it, so results from different meshes and shares can be
 * compared.
 */
#include "operators/scatter/placeGridRoots.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "scatterFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran {
namespace {

std::shared_ptr<const ScatterOp::Placed> grid(const ScalpMesh& mesh, int64_t rows, int64_t columns,
                                              double share = 1.0, float gridRandom = 0.0f) {
    ParamSet params;
    params.set("density", 1.0);
    const ScalarField density(params, "density", nullptr, nullptr);
    // The density never varies here, so with share 1 every cell covered by the mesh keeps its
    // root.
    return placeGridRoots(rows, columns, gridRandom, 5, mesh, share, density, 1.0, nullptr);
}

TEST(placeGridRoots, PutsOneRootAtEachCellCentreWithIdsOfSeedAndCell) {
    const auto square = optest::flatScalp(1, 1.0f);
    const auto placed = grid(*square, 100, 100);
    ASSERT_EQ(placed->ids.size(), 10000u);
    EXPECT_TRUE(placed->evenSpots.empty());
    // Cell k lies in column k % 100 and row k / 100: k = 194 is column 94, row 1, centred at
    // (0.945, 0.015). The step 97 shares no factor with 100, so the samples fall in many different
    // columns.
    for (std::size_t k = 0; k < placed->ids.size(); k += 97) {
        const Vec3f p = square->positionAt(placed->randomSpots[k]);
        EXPECT_NEAR(p.x, (static_cast<float>(k % 100) + 0.5f) / 100.0f, 1e-5f) << k;
        EXPECT_NEAR(p.y, (static_cast<float>(k / 100) + 0.5f) / 100.0f, 1e-5f) << k;
    }
    // Another triangulation of the same UV square numbers the cells alike.
    EXPECT_EQ(grid(*optest::flatScalp(7, 3.0f), 100, 100)->ids, placed->ids);
    EXPECT_EQ(std::set<uint64_t>(placed->ids.begin(), placed->ids.end()).size(), 10000u);

    // Moved at random within half a cell, but never off it.
    const auto moved = grid(*square, 100, 100, 1.0, 1.0f);
    ASSERT_EQ(moved->ids, placed->ids);
    for (std::size_t k = 0; k < moved->ids.size(); k += 89) {
        const Vec3f p = square->positionAt(moved->randomSpots[k]);
        // Half a cell is 0.5 / 100 = 0.005; the extra 1e-6 allows for float rounding.
        EXPECT_NEAR(p.x, (static_cast<float>(k % 100) + 0.5f) / 100.0f, 0.005f + 1e-6f);
        EXPECT_NEAR(p.y, (static_cast<float>(k / 100) + 0.5f) / 100.0f, 0.005f + 1e-6f);
    }
}

TEST(placeGridRoots, GivesACellToTheLowestTriangleThatCoversIt) {
    // Cell centres on the square's diagonal lie in both of its triangles.
    const auto square = optest::flatScalp(1, 1.0f);
    const auto placed = grid(*square, 2, 2);
    ASSERT_EQ(placed->ids.size(), 4u);
    // Cells 0 and 3 are centred on the diagonal, at (0.25, 0.25) and (0.75, 0.75), and go to
    // triangle 0. Cell 1 lies below it in triangle 0, cell 2 above it in triangle 1.
    const int32_t faces[] = {0, 0, 1, 0};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(placed->randomSpots[k].face, faces[k]) << k;

    // Two layers with the same UVs: the upper triangles come first and keep every cell.
    std::vector<Vec3f> points;
    // The layer at z = 1 is added first, so it holds points 0 to 3 and triangles 0 and 1.
    for (const float z : {1.0f, 0.0f})
        for (const Vec3f corner : {Vec3f{0, 0, 0}, Vec3f{1, 0, 0}, Vec3f{1, 1, 0}, Vec3f{0, 1, 0}})
            points.push_back(corner + Vec3f{0.0f, 0.0f, z});
    auto layers = std::make_shared<ScalpMesh>(
        points, std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}});
    std::vector<ScalpMesh::Uv> uvs;
    // UVs are given per triangle corner, so each layer lists 6 in the corner order of its two
    // triangles. Both layers get the same ones and compete for every cell.
    for (int layer = 0; layer < 2; ++layer)
        for (const ScalpMesh::Uv uv : {ScalpMesh::Uv{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
            uvs.push_back(uv);
    layers->setCornerUvs(uvs);
    const auto covered = grid(*layers, 10, 10);
    ASSERT_EQ(covered->ids.size(), 100u);
    for (const StrandRoot& spot : covered->randomSpots) {
        EXPECT_LE(spot.face, 1);
        EXPECT_GE(layers->positionAt(spot).z, 1.0f);
    }
}

TEST(placeGridRoots, ADensityMapAndTheShareThinTheGrid) {
    const auto square = optest::flatScalp(1, 1.0f);
    ParamSet params;
    params.set("density", 1.0);
    // Triangle 0 keeps density 1 and triangle 1 gets 0.5.
    params.setField("density", std::make_shared<optest::TriangleParityField>(1.0f, 0.5f));
    const ScalarField density(params, "density", square.get(), nullptr);
    const auto full = placeGridRoots(100, 100, 0.0f, 5, *square, 1.0, density, 1.0, nullptr);
    // The 100 diagonal cells go to triangle 0, which leaves (10000 - 100) / 2 = 4950 for triangle
    // 1. At one half, about 2475 of them remain.
    std::size_t odd = 0;
    for (const StrandRoot& spot : full->randomSpots)
        odd += spot.face == 1;
    // Triangle 1 holds the cells above the diagonal: 4950 of them.
    EXPECT_NEAR(static_cast<double>(odd), 0.5 * 4950.0, 150.0);
    // Halving the share must only remove roots: each id left also occurs in the full result, so
    // lowering the share never makes a new root appear.
    const auto half = placeGridRoots(100, 100, 0.0f, 5, *square, 0.5, density, 1.0, nullptr);
    const std::set<uint64_t> kept(full->ids.begin(), full->ids.end());
    for (const uint64_t id : half->ids)
        EXPECT_EQ(kept.count(id), 1u);
    EXPECT_NEAR(static_cast<double>(half->ids.size()) / static_cast<double>(full->ids.size()), 0.5,
                0.05);
}

} // namespace
} // namespace velloran
