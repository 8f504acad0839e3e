/*
 * Checks that weldedRings gives vertices lying at one place a common ring, and hands back the very
 * same table when nothing welds. tableOf builds a small field table with a section of ring offsets
 * and a section of rings, meshOf places the vertices, and ringOf reads a vertex's ring back
 * through header words 17 and 18. Comparing the shared pointers tells a returned table from a
 * newly built one.
 */
#include "gpu/weldedRings.h"

#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran::gpu {
namespace {

// A field table of 20 header words whose rings are given per vertex.
std::shared_ptr<const std::vector<uint32_t>>
tableOf(const std::vector<std::vector<uint32_t>>& rings) {
    auto table = std::make_shared<std::vector<uint32_t>>(20, 7u);
    (*table)[17] = static_cast<uint32_t>(table->size());
    // Offsets count from the start of the rings section and close with the total: rings {0}, {0,
    // 1}, {1} give 0, 1, 3, 4 from word 20 on, so word 18 becomes 24.
    uint32_t offset = 0;
    for (const auto& ring : rings) {
        table->push_back(offset);
        offset += static_cast<uint32_t>(ring.size());
    }
    table->push_back(offset);
    (*table)[18] = static_cast<uint32_t>(table->size());
    for (const auto& ring : rings)
        table->insert(table->end(), ring.begin(), ring.end());
    return table;
}

std::vector<uint32_t> ringOf(const std::vector<uint32_t>& table, std::size_t v) {
    const uint32_t* offsets = table.data() + table[17];
    const uint32_t* rings = table.data() + table[18];
    return {rings + offsets[v], rings + offsets[v + 1]};
}

ScalpMesh meshOf(std::vector<Vec3f> points) { return ScalpMesh(std::move(points), {}); }

TEST(WeldedRingsTest, ASeamlessScalpKeepsItsTable) {
    const auto table = tableOf({{0}, {0, 1}, {1}});
    EXPECT_EQ(weldedRings(table, meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})), table);
    EXPECT_EQ(weldedRings(table, meshOf({})), table);
}

TEST(WeldedRingsTest, VerticesWithinTheToleranceWeld) {
    // The box's diagonal is 976.5625, so the tolerance is 1e-6 of it.
    const float t = 1e-6f * 976.5625f;
    for (const auto& [gap, welds] : {std::pair{t, true}, std::pair{t * 1.001f, false}}) {
        const auto table = tableOf({{0}, {1}, {2}});
        // The first and last vertex sit `gap` apart on the x axis, so the far vertex alone sets
        // the diagonal, and a gap of exactly the tolerance must still weld.
        const auto welded = weldedRings(table, meshOf({{0, 0, 0}, {976.5625f, 0, 0}, {gap, 0, 0}}));
        if (!welds) {
            EXPECT_EQ(welded, table) << gap;
            continue;
        }
        ASSERT_NE(welded, table);
        EXPECT_EQ(ringOf(*welded, 0), (std::vector<uint32_t>{0, 2}));
        EXPECT_EQ(ringOf(*welded, 2), (std::vector<uint32_t>{0, 2}));
        EXPECT_EQ(ringOf(*welded, 1), (std::vector<uint32_t>{1}));
        // The old table stays in front; only the two section words move.
        ASSERT_GT(welded->size(), table->size());
        for (std::size_t w = 0; w < table->size(); ++w)
            if (w != 17 && w != 18) {
                EXPECT_EQ((*welded)[w], (*table)[w]) << w;
            }
        EXPECT_EQ((*welded)[17], table->size());
    }
}

TEST(WeldedRingsTest, CoincidentVerticesShareOneSortedRing) {
    const auto table = tableOf({{5, 3}, {9}, {3, 1, 9}, {4}});
    // Vertices 0, 2 and 3 coincide; the 3 listed by two of their rings must appear once in the
    // union.
    const auto welded = weldedRings(table, meshOf({{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}));
    ASSERT_NE(welded, table);
    for (const std::size_t v : {0u, 2u, 3u})
        EXPECT_EQ(ringOf(*welded, v), (std::vector<uint32_t>{1, 3, 4, 5, 9})) << v;
    EXPECT_EQ(ringOf(*welded, 1), (std::vector<uint32_t>{9}));
}

TEST(WeldedRingsTest, AllVerticesAtOnePointWeldAtTheSmallestTolerance) {
    const auto table = tableOf({{0}, {1}, {2}});
    // The box has no extent here, so a tolerance taken from its diagonal alone would be zero.
    const auto welded = weldedRings(table, meshOf({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}));
    ASSERT_NE(welded, table);
    for (std::size_t v = 0; v < 3; ++v)
        EXPECT_EQ(ringOf(*welded, v), (std::vector<uint32_t>{0, 1, 2})) << v;
}

} // namespace
} // namespace velloran::gpu
