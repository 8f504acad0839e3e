#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TriangleAdjacency.h"
#include "mesh/tests/collisionMeshes.h"

#include <gtest/gtest.h>

#include <memory>

namespace velloran {
namespace {

TEST(BandCells, NullForAnEmptyGridOrAReachBeyondTheBand) {
    const auto mesh = collisiontest::makeSphere(0.5f, 12, 6);
    EXPECT_EQ(MeshDistanceField(mesh, 0.0f, 0.25f, 4).bandCells(0.02f, 0.1f), nullptr);
    EXPECT_EQ(MeshDistanceField(mesh, 1.0f / 32.0f, 0.25f, 4).bandCells(0.02f, 0.3f), nullptr);
}

TEST(BandCells, KeepsTheLastTablePerRadiusAndReach) {
    const MeshDistanceField field(collisiontest::makeSphere(0.5f, 12, 6), 1.0f / 32.0f, 0.25f, 4);
    const auto first = field.bandCells(0.02f, 0.1f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(field.bandCells(0.02f, 0.1f), first);
    const auto other = field.bandCells(0.04f, 0.1f);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(field.bandCells(0.04f, 0.1f), other);
}

TEST(BandCells, TableMatchesTheField) {
    const auto mesh = collisiontest::makeSphere(0.5f, 24, 12);
    const MeshDistanceField field(mesh, 1.0f / 32.0f, 0.25f, 4);
    const auto table = field.bandCells(0.03f, 0.1f);
    ASSERT_NE(table, nullptr);
    const std::vector<uint32_t>& w = *table;
    EXPECT_EQ(w[10], 20u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<int32_t>(w[static_cast<size_t>(k)]), field.tileCount[k]);

    const size_t tileRecords = w[10];
    const size_t blockRecords = w[11];
    const size_t samplesAt = w[12];
    size_t listedNear = 0;
    size_t listedFar = 0;
    for (size_t t = 0; t < static_cast<size_t>(field.tileTotal()); ++t) {
        const auto base = static_cast<int32_t>(w[tileRecords + 4 * t + 3]);
        const bool far = w[tileRecords + 4 * t] == 1;
        // A tile that is not far is always listed.
        if (!far) {
            EXPECT_GE(base, 0) << t;
        }
        if (base < 0)
            continue;
        const auto i = static_cast<int32_t>(t);
        const int32_t tx = i % field.tileCount[0];
        const int32_t ty = (i / field.tileCount[0]) % field.tileCount[1];
        const int32_t tz = i / (field.tileCount[0] * field.tileCount[1]);
        for (int32_t slot = 0; slot < 64; ++slot) {
            const int32_t bx = 4 * tx + slot % 4;
            const int32_t by = 4 * ty + (slot / 4) % 4;
            const int32_t bz = 4 * tz + slot / 16;
            const auto& block = field.blockAt(field.tileAt(bx, by, bz), bx, by, bz);
            const size_t record = blockRecords + 4 * static_cast<size_t>(base + slot);
            EXPECT_EQ(static_cast<int32_t>(w[record]), block.triangle);
            const auto nearIndex = static_cast<int32_t>(w[record + 3]);
            if (!block.near) {
                EXPECT_EQ(nearIndex, -1);
                ++listedFar;
                continue;
            }
            if (nearIndex < 0)
                continue;
            ++listedNear;
            for (int k = 0; k < 125; ++k) {
                const uint64_t word = block.samples[k].load();
                const size_t at = samplesAt + 250 * static_cast<size_t>(nearIndex) + 2 * k;
                EXPECT_EQ(w[at] | (uint64_t{w[at + 1]} << 32), word);
            }
        }
    }
    EXPECT_GT(listedNear, 0u);
    EXPECT_GT(listedFar, 0u);
    EXPECT_EQ(w[14] - w[12], 375u * listedNear);
    EXPECT_EQ(w.size(), w[18] + field.adjacency().vertexTriangles.size());
    EXPECT_EQ(w[15] - w[14], 3 * mesh->points().size());
}

} // namespace
} // namespace velloran
