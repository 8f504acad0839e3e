#include "images/TexelTable.h"

#include "mesh/ScalpMesh.h"
#include "paintFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velloran {
namespace {

using Triangles = std::vector<ScalpMesh::Triangle>;

ScalpMesh oneTriangle(const std::array<ScalpMesh::Uv, 3>& uv) {
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Triangles{{0, 1, 2}});
    mesh.setCornerUvs({uv[0], uv[1], uv[2]});
    return mesh;
}

TEST(TexelTable, ABorderTexelBelongsToTheHigherTriangle) {
    const auto table = TexelTable::build(*testkit::gridScalp(1, 1), 4, 4);
    ASSERT_EQ(table->coveredCount, 16u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const TexelSample& s = table->samples[static_cast<std::size_t>(4 * y + x)];
            // The diagonal u = v runs through the centres with x + y == 3; triangle 1 lies above
            // it.
            EXPECT_EQ(s.triangle, x + y <= 3 ? 1 : 0) << x << ", " << y;
        }
}

TEST(TexelTable, CoversCentresJustOutsideATriangle) {
    // Texel centres on the main diagonal lie on u + v = 1; shrinking the triangle leaves them
    // outside by 1.0004 and 1.002 in barycentric sum.
    for (const auto& [corner, covered] : {std::pair{0.9996f, true}, std::pair{0.998f, false}}) {
        const auto table =
            TexelTable::build(oneTriangle({{{0, 0}, {corner, 0}, {0, corner}}}), 4, 4);
        const TexelSample& s = table->samples[5]; // column 1, row 1
        EXPECT_EQ(s.triangle >= 0, covered) << corner;
        if (covered) {
            EXPECT_LE(s.b1 + s.b2, 1.0f);
        }
    }
}

TEST(TexelTable, CutsUvsAtTheImageAndSkipsZeroArea) {
    const auto shifted = testkit::gridScalp(2, 2, [](const Vec3f& p) {
        return ScalpMesh::Uv{p.x + 0.5f, p.y};
    });
    const auto table = TexelTable::build(*shifted, 8, 8);
    EXPECT_EQ(table->coveredCount, 32u);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(table->coverage[static_cast<std::size_t>(x)] != 0, x >= 4) << "column " << x;

    const auto flat = TexelTable::build(oneTriangle({{{0, 0}, {0.5f, 0.5f}, {1, 1}}}), 8, 8);
    EXPECT_EQ(flat->coveredCount, 0u);
    EXPECT_EQ(flat->gridDims, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_TRUE(flat->edgeTexels.empty());
    EXPECT_TRUE(flat->gutterTexels.empty());
}

TEST(TexelTable, OverlappingIslandsGoToTheHighestTriangle) {
    const auto table = TexelTable::build(testkit::uvSpanQuads({{0, 1}, {0, 1}}), 4, 4);
    for (const TexelSample& s : table->samples)
        EXPECT_GE(s.triangle, 2);
}

TEST(TexelTable, GutterReachesEightRingsAndTiesGoToTheLowerTexel) {
    // Columns 0-3 covered in a 32 x 1 image: columns 4-11 are gutter, 12 is not.
    const auto single = TexelTable::build(testkit::uvSpanQuads({{0, 0.125f}}), 32, 1);
    for (int x = 4; x <= 11; ++x)
        EXPECT_EQ(single->sourceTexel(static_cast<uint64_t>(x)), 3) << x;
    EXPECT_EQ(single->sourceTexel(12), -1);
    EXPECT_EQ(single->sourceTexel(2), 2);

    // Islands at columns 0-3 and 9-12: column 6 is 3 from both sources and takes column 3.
    const auto two =
        TexelTable::build(testkit::uvSpanQuads({{0, 0.125f}, {9.0f / 32, 13.0f / 32}}), 32, 1);
    EXPECT_EQ(two->sourceTexel(5), 3);
    EXPECT_EQ(two->sourceTexel(6), 3);
    EXPECT_EQ(two->sourceTexel(7), 9);
    EXPECT_TRUE(std::is_sorted(two->gutterTexels.begin(), two->gutterTexels.end()));
}

TEST(TexelTable, SeamNeighborsComeAcrossTheSurface) {
    const auto scalp = testkit::twoIslandScalp(4);
    const auto table = TexelTable::build(*scalp, 16, 16);
    const uint64_t row = 8;
    // Column 15 is the left half's surface edge at x = 0.5: its right neighbour lies across the
    // surface seam in the right half, at the image's left border.
    const uint64_t seam = row * 16 + 15;
    EXPECT_EQ(table->coverage[seam], 2);
    EXPECT_EQ(table->neighbors(seam)[4], static_cast<int32_t>(row * 16 + 0));
    // Column 8 starts the left half at x = 0: column 7 is the other island in the image only.
    const uint64_t touching = row * 16 + 8;
    EXPECT_EQ(table->coverage[touching], 2);
    EXPECT_EQ(table->neighbors(touching)[3], -1);
    EXPECT_EQ(table->neighbors(touching)[4], static_cast<int32_t>(touching + 1));
    // An inner texel has its eight image neighbours.
    const uint64_t inner = row * 16 + 4;
    EXPECT_EQ(table->coverage[inner], 1);
    EXPECT_EQ(table->neighbors(inner)[0], static_cast<int32_t>(inner - 17));
    EXPECT_EQ(table->neighbors(1000)[0], -1);
}

TEST(sharedTexelTable, SharesTablesBySurfaceAndSize) {
    const auto a = testkit::gridScalp(2, 2);
    const auto b = testkit::gridScalp(2, 2);
    const auto table = sharedTexelTable(*a, 8, 8);
    EXPECT_EQ(sharedTexelTable(*b, 8, 8), table);
    EXPECT_NE(sharedTexelTable(*a, 8, 4), table);
    EXPECT_EQ(table->byteSize(),
              64u * 25 + 4u * (table->cellStart.size() + 64 + table->edgeTexels.size() * 9));
    EXPECT_THROW(sharedTexelTable(*a, 0, 8), std::invalid_argument);
    EXPECT_THROW(sharedTexelTable(*a, 65536, 65536), std::invalid_argument) << "32-bit indices";
    ScalpMesh bare({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Triangles{{0, 1, 2}});
    try {
        sharedTexelTable(bare, 4, 4);
        FAIL() << "no UVs accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the scalp has no UVs to paint a texture map on");
    }
}

TEST(TexelTable, IsTheSameAtAnyThreadCount) {
    // Seams between islands, and a layout inside the square with a gutter around it.
    const std::shared_ptr<ScalpMesh> scalps[] = {
        testkit::twoIslandScalp(16), testkit::gridScalp(30, 20, [](const Vec3f& p) {
            return ScalpMesh::Uv{0.8f * p.x + 0.1f, 0.8f * p.y + 0.1f};
        })};
    for (const auto& scalp : scalps) {
        std::vector<std::shared_ptr<TexelTable>> tables;
        for (const std::size_t threads : {1u, 8u}) {
            setThreadCount(threads);
            tables.push_back(TexelTable::build(*scalp, 300, 200));
        }
        setThreadCount(0);
        const TexelTable& a = *tables[0];
        const TexelTable& b = *tables[1];
        ASSERT_EQ(a.samples.size(), b.samples.size());
        EXPECT_EQ(0, std::memcmp(a.samples.data(), b.samples.data(),
                                 a.samples.size() * sizeof(TexelSample)));
        EXPECT_EQ(0, std::memcmp(a.positions.data(), b.positions.data(),
                                 a.positions.size() * sizeof(Vec3f)));
        EXPECT_EQ(a.coverage, b.coverage);
        EXPECT_EQ(a.cellStart, b.cellStart);
        EXPECT_EQ(a.cellTexels, b.cellTexels);
        EXPECT_EQ(a.edgeTexels, b.edgeTexels);
        EXPECT_EQ(a.edgeNeighbors, b.edgeNeighbors);
        EXPECT_EQ(a.gutterTexels, b.gutterTexels);
        EXPECT_EQ(a.gutterSources, b.gutterSources);
        EXPECT_FALSE(a.edgeTexels.empty());
    }
}

TEST(TexelTable, SkipsTrianglesWithBrokenCorners) {
    // NaN, infinite and huge UVs or points give no undefined conversions and cover nothing.
    ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 0, 0}, {1e30f, 0, 0}},
                   Triangles{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {3, 4, 2}});
    mesh.setCornerUvs({{0, 0},
                       {NAN, 0},
                       {0, 1},
                       {0, 0},
                       {INFINITY, 0},
                       {0, 1},
                       {-1e30f, -1e30f},
                       {1e30f, -1e30f},
                       {0, 1e30f},
                       {0, 0},
                       {1, 0},
                       {0, 1}});
    const auto table = TexelTable::build(mesh, 8, 8);
    for (const TexelSample& s : table->samples)
        EXPECT_TRUE(s.triangle == -1 || s.triangle == 3) << s.triangle;
    EXPECT_GT(table->coveredCount, 0u);
}

} // namespace
} // namespace velloran
