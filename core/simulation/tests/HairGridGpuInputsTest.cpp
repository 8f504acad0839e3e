/*
 * Builds hair grid layouts for small strand sets and scalps, and checks their fields or the reason
 * given for a refusal. hairGridGpuInputs fills the caller's layout and returns true, or returns
 * false with a message. The last test reads the packed table of binTrianglesToGrid word by word: a
 * header, one index per cell, then four words per record.
 */
#include "simulation/HairGridGpuInputs.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

// 1000 two-point strands along the diagonal of a 0.6 x 0.8 box: a groom diagonal of 1.
std::shared_ptr<StrandSet> diagonalStrands() {
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < 1000; ++i) {
        const float t = static_cast<float>(i) / 999.0f;
        const Vec3f p{0.6f * t, 0.8f * t, 0.0f};
        // Both points coincide, so the segments have no length and the groom's extent comes from
        // the strand positions alone, with t running from 0 to 999 / 999 = 1.
        strands->addStrand(static_cast<uint64_t>(i), std::vector<Vec3f>{p, p + Vec3f{0, 0, 0}}, {},
                           StrandRoot{});
    }
    return strands;
}

TEST(HairGridGpuInputs, LaysOutTheNodesGridOrSaysWhyNot) {
    const auto strands = diagonalStrands();
    HairGridLayout layout;
    // 77 marks the layout, so that a refused call which wrote to it would show.
    layout.strandCount = 77;
    std::string message;
    EXPECT_FALSE(hairGridGpuInputs("Curl", *strands, nullptr, layout, message));
    EXPECT_EQ(message, "Curl lays no hair grid");
    EXPECT_EQ(layout.strandCount, 77u) << "left as it was";

    ASSERT_TRUE(hairGridGpuInputs("Static", *strands, nullptr, layout, message));
    EXPECT_EQ(layout.strandCount, 1000u);
    EXPECT_EQ(layout.strandWeight, 1.0);
    // The charge is shared out over the 1000 strands: 0.0025 / 1000 = 2.5e-6.
    EXPECT_DOUBLE_EQ(layout.charge, 0.125 * 0.02 / 1000.0);
    EXPECT_EQ(layout.pad, 6);
    EXPECT_EQ(layout.dilation, 1);
    EXPECT_EQ(layout.floorBand, 1.5);
    EXPECT_FALSE(layout.coarsened);
    EXPECT_GT(layout.blockCount, 0u);
    EXPECT_EQ(layout.floorBandCells, nullptr);
    EXPECT_EQ(layout.segments.size(), 2000u);

    ASSERT_TRUE(hairGridGpuInputs("SelfCollide", *strands, nullptr, layout, message));
    EXPECT_EQ(layout.charge, 0.0);
    EXPECT_EQ(layout.pad, 2);
    EXPECT_EQ(layout.dilation, 0);

    StrandSet none;
    EXPECT_FALSE(hairGridGpuInputs("Static", none, nullptr, layout, message));
    EXPECT_EQ(message, "nothing to splat");
}

TEST(HairGridGpuInputs, ListsEverySegmentByItsFirstPointAndStrand) {
    StrandSet strands;
    for (const int count : {3, 3, 4, 4})
        strands.addStrand(static_cast<uint64_t>(count * 10 + strands.strandCount()),
                          std::vector<Vec3f>(static_cast<std::size_t>(count), Vec3f{}), {},
                          StrandRoot{});
    std::vector<Vec3f>& points = strands.detachPoints();
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<float>(i), 0.0f, 0.0f};
    HairGridLayout layout;
    std::string message;
    ASSERT_TRUE(hairGridGpuInputs("SelfCollide", strands, nullptr, layout, message));
    // Pairs of first point and strand. Strand 0 holds points 0 to 2 and gives segments at 0 and 1;
    // point 2 starts none, so the list goes on at 3. That makes 2 + 2 + 3 + 3 = 10 segments.
    const std::vector<int32_t> expected = {0, 0, 1, 0, 3,  1, 4,  1, 6,  2,
                                           7, 2, 8, 2, 10, 3, 11, 3, 12, 3};
    EXPECT_EQ(layout.segments, expected);
}

TEST(HairGridGpuInputs, ADeformedScalpKeepsTheNodeOnTheCpu) {
    std::vector<Vec3f> points = {{-1, -1, 0}, {2, -1, 0}, {-1, 2, 0}};
    ScalpMesh mesh(points, {{0, 1, 2}});
    for (Vec3f& p : points)
        p.z += 0.5f;
    // The mesh keeps its points at z = 0 while its rest points lie at 0.5, which makes it a
    // deformed scalp.
    mesh.setRestPoints(points);
    const auto scalp = std::make_shared<const ScalpMesh>(std::move(mesh));
    HairGridLayout layout;
    std::string message;
    EXPECT_FALSE(hairGridGpuInputs("Static", *diagonalStrands(), scalp, layout, message));
    EXPECT_EQ(
        message,
        "its scalp is deformed away from its rest pose (the walk asks the rest pose's field)");

    const auto rest =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{-1, -1, 0}, {2, -1, 0}, {-1, 2, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    ASSERT_TRUE(hairGridGpuInputs("SelfCollide", *diagonalStrands(), rest, layout, message))
        << message;
    EXPECT_GT(layout.floorNear, 0.0f);
    EXPECT_NE(layout.floorBandCells, nullptr);
}

TEST(BinTrianglesToGrid, TablesTheCellsNearTheMesh) {
    const ScalpMesh triangle({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const auto table = binTrianglesToGrid(triangle, 1.0, 1.5);
    ASSERT_NE(table, nullptr);
    const std::vector<uint32_t>& t = *table;
    // The first three words hold the lowest cell as signed integers in unsigned words. From -3,
    // the 8 x 8 x 7 cells reach 4, 4 and 3, three beyond the unit triangle on each side.
    EXPECT_EQ(static_cast<int32_t>(t[0]), -3);
    EXPECT_EQ(static_cast<int32_t>(t[1]), -3);
    EXPECT_EQ(static_cast<int32_t>(t[2]), -3);
    EXPECT_EQ(t[3], 8u);
    EXPECT_EQ(t[4], 8u);
    EXPECT_EQ(t[5], 7u);
    const uint32_t records = t[6];
    EXPECT_EQ(t[7], 0u);
    ASSERT_EQ(t.size(), 8u + 448u + 4u * records);
    uint32_t next = 0;
    for (std::size_t cell = 0; cell < 448; ++cell) {
        // 0xFFFFFFFF marks a cell without a record; the other cells number their records from 0
        // without gaps.
        if (t[8 + cell] != 0xFFFFFFFFu) {
            EXPECT_EQ(t[8 + cell], next++) << "records follow the cells' order";
        }
    }
    EXPECT_EQ(next, records);
    // The cell at the origin lies on the triangle: distance 0, normal +z.
    const uint32_t atOrigin = t[8 + 3 + (3 * 8 + 3) * 8];
    // The index counts x fastest, then y, then z. The origin lies 3 cells above the lowest on each
    // axis, hence 3 + (3 * 8 + 3) * 8 = 219, after the 8 header words.
    ASSERT_NE(atOrigin, 0xFFFFFFFFu);
    EXPECT_EQ(std::bit_cast<float>(t[8 + 448 + 4 * atOrigin]), 0.0f);
    EXPECT_EQ(std::bit_cast<float>(t[8 + 448 + 4 * atOrigin + 3]), 1.0f);

    // Cells of 0.0005 would put 1 / 0.0005 = 2000 along each leg of the triangle, four million in
    // a single layer.
    EXPECT_EQ(binTrianglesToGrid(triangle, 0.0005, 1.5), nullptr) << "too many cells";
    EXPECT_EQ(binTrianglesToGrid(triangle, 0.0, 1.5), nullptr);
    const ScalpMesh huge({{0, 0, 0}, {1e30f, 0, 0}, {0, 1e30f, 0}}, {{0, 1, 2}});
    EXPECT_EQ(binTrianglesToGrid(huge, 1.0, 1.5), nullptr);
    EXPECT_EQ(binTrianglesToGrid(ScalpMesh(), 1.0, 1.5), nullptr);
}

} // namespace
} // namespace velloran
