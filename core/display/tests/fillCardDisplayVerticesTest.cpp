/*
 * Checks how one card's vertices are written into display arrays sized beforehand, by filling
 * single cards and comparing with the mesh. Every test starts from sizedFor, whose colours are
 * 0.5, so an alpha still at 0.5 marks a vertex the call left alone. Positions, normals and texture
 * coordinates are copied as they are, tangents come from the neighbouring rows, and colours from
 * the tints and side values or their defaults.
 */
#include "display/fillCardDisplayVertices.h"

#include "display/DisplayGeometry.h"
#include "guideFixtures.h"
#include "meshLayerFixtures.h"

#include <gtest/gtest.h>

#include <array>

namespace velloran {
namespace {

using test::colorOf;
using test::positionOf;

// Sized as cardsDisplayMesh sizes it: zeros, colours 0.5.
DisplayGeometry sizedFor(std::size_t vertices) {
    DisplayGeometry g;
    g.positions.assign(3 * vertices, 0.0f);
    g.normals.assign(3 * vertices, 0.0f);
    g.tangents.assign(3 * vertices, 0.0f);
    g.texCoords.assign(2 * vertices, 0.0f);
    g.colors.assign(4 * vertices, 0.5f);
    return g;
}

Vec3f tangentOf(const DisplayGeometry& g, uint64_t i) {
    return {g.tangents[3 * i], g.tangents[3 * i + 1], g.tangents[3 * i + 2]};
}

// Alpha is written as 1 plus the side value, so a written vertex would be missed only for a side
// of -0.5; a test that uses this must avoid that value.
bool written(const DisplayGeometry& g, uint64_t i) { return g.colors[4 * i + 3] != 0.5f; }

TEST(fillCardDisplayVertices, WritesRowsOfItsColumnsAndNothingElse) {
    // Card 1 is the one filled; cards 0 and 2 around it stay as they were.
    const struct {
        const char* name;
        int32_t rows;
        int32_t widthSegments;
        // Rows times columns, where columns are the segments plus one, and 0 or -1 segments count
        // as 1: 3 rows of 4 segments are 3 x 5 = 15.
        uint64_t written;
    } cases[] = {
        {"segments across 0", 3, 0, 6},
        {"segments across -1", 3, -1, 6},
        {"segments across 4", 3, 4, 15},
        {"one row", 1, 2, 3},
        {"no rows", 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CardMesh mesh = test::cardMeshOf({{2, 1}, {c.rows, c.widthSegments}, {2, 1}});
        const std::size_t vertices = mesh.positions.size();
        DisplayGeometry g = sizedFor(vertices);
        fillCardDisplayVertices(mesh, vertices, g, true, 1);
        const uint64_t first = mesh.cards[1].firstVertex;
        for (uint64_t v = 0; v < vertices; ++v) {
            const bool own = v >= first && v < first + c.written;
            EXPECT_EQ(written(g, v), own) << v;
            if (own) {
                EXPECT_EQ(positionOf(g, v), mesh.positions[v]) << v;
                EXPECT_EQ(test::normalOf(g, v), mesh.normals[v]) << v;
                EXPECT_EQ(g.texCoords[2 * v], mesh.texU[v]) << v;
                EXPECT_EQ(g.texCoords[2 * v + 1], mesh.texV[v]) << v;
            }
        }
        // A single row has no row before or after it to take a direction from, so the tangent
        // stays zero.
        if (c.rows == 1) {
            EXPECT_EQ(tangentOf(g, first), Vec3f{});
        }
    }
}

TEST(fillCardDisplayVertices, TangentsAlongTheCardColumns) {
    // Three rows of two: rows at y 0, 0.1, 0.4 and z 0, 0.05, 0.4.
    const CardMesh mesh = test::cardMeshOf({{3, 1}});
    DisplayGeometry g = sizedFor(6);
    fillCardDisplayVertices(mesh, 6, g, false, 0);
    // The uneven spacing tells the cases apart: in y and z the middle row's central difference is
    // (0.4, 0.4), the backward one (0.1, 0.05) and the forward one (0.3, 0.35).
    const auto along = [&](int from, int to) {
        return normalized(mesh.positions[static_cast<std::size_t>(to)] -
                          mesh.positions[static_cast<std::size_t>(from)]);
    };
    test::expectNear(tangentOf(g, 0), along(0, 2)); // root: one-sided
    test::expectNear(tangentOf(g, 3), along(1, 5)); // middle: central
    test::expectNear(tangentOf(g, 5), along(3, 5)); // tip: one-sided
    for (uint64_t v = 0; v < 6; ++v)
        EXPECT_EQ(g.texCoords[2 * v], 0.0f) << "no uvs asked for";

    // With the tip row past the vertex count, it is skipped and the middle row looks back only.
    DisplayGeometry cut = sizedFor(6);
    // A count of 4 leaves vertices 0 to 3. The arrays still hold 6, so a write past the count
    // would show.
    fillCardDisplayVertices(mesh, 4, cut, false, 0);
    EXPECT_TRUE(written(cut, 3));
    EXPECT_FALSE(written(cut, 4));
    EXPECT_FALSE(written(cut, 5));
    test::expectNear(tangentOf(cut, 3), along(1, 3));
}

TEST(fillCardDisplayVertices, HalvedTintsWithOnePlusTheSideInAlpha) {
    CardMesh mesh = test::cardMeshOf({{2, 1}});
    DisplayGeometry g = sizedFor(4);
    fillCardDisplayVertices(mesh, 4, g, true, 0);
    for (uint64_t v = 0; v < 4; ++v) {
        EXPECT_EQ(colorOf(g, v), (Vec3f{0.5f, 0.5f, 0.5f})) << v;
        EXPECT_EQ(g.colors[4 * v + 3], 1.0f) << v;
    }
    mesh.tints = {{2, 1, 0}, {1, 1, 1}};
    // Alpha is 1 plus the side: -1 gives 0 and 0.25 gives 1.25. Vertex 3 is past both lists and
    // takes tint 1, halved to 0.5, and side 0.
    mesh.vertexIridescence = {-1.0f, 0.25f, 0.0f};
    fillCardDisplayVertices(mesh, 4, g, true, 0);
    EXPECT_EQ(colorOf(g, 0), (Vec3f{1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(g.colors[3], 0.0f);
    EXPECT_EQ(g.colors[7], 1.25f);
    EXPECT_EQ(colorOf(g, 3), (Vec3f{0.5f, 0.5f, 0.5f})) << "past the tints";
    EXPECT_EQ(g.colors[15], 1.0f) << "past the side values";
}

// A card whose every vertex has a tint and a side skips the per-vertex checks: it writes the
// bytes the checked path writes for the same card whose last tint and side are left to their
// defaults.
TEST(fillCardDisplayVertices, ACardWithEveryTintWritesWhatTheCheckedPathWrites) {
    const std::array<int32_t, 2> shapes[] = {{3, 1}, {4, 3}, {1, 2}, {5, 0}, {2, -1}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape[0] * 10 + shape[1]);
        // The first card's 9 vertices make the second card start at a vertex other than 0.
        CardMesh full = test::cardMeshOf({{3, 2}, shape});
        const std::size_t vertices = full.positions.size();
        full.tints.resize(vertices);
        full.vertexIridescence.resize(vertices);
        for (std::size_t v = 0; v < vertices; ++v) {
            full.tints[v] = {0.1f * float(v % 7), 0.3f, 1.0f - 0.05f * float(v % 5)};
            full.vertexIridescence[v] = 0.125f * float(v % 3) - 0.125f;
        }
        // Set to what a missing entry stands for, tint 1 and side 0, so that removing them below
        // changes the path taken but not the result.
        full.tints.back() = {1.0f, 1.0f, 1.0f};
        full.vertexIridescence.back() = 0.0f;
        CardMesh checked = full;
        // Only the second card loses an entry; the first still has all its tints and sides in both
        // meshes.
        checked.tints.pop_back();
        checked.vertexIridescence.pop_back();
        DisplayGeometry fast = sizedFor(vertices);
        DisplayGeometry slow = sizedFor(vertices);
        for (std::size_t card = 0; card < 2; ++card) {
            fillCardDisplayVertices(full, vertices, fast, true, card);
            fillCardDisplayVertices(checked, vertices, slow, true, card);
        }
        EXPECT_EQ(fast.positions, slow.positions);
        EXPECT_EQ(fast.normals, slow.normals);
        EXPECT_EQ(fast.tangents, slow.tangents);
        EXPECT_EQ(fast.texCoords, slow.texCoords);
        EXPECT_EQ(fast.colors, slow.colors);
    }
}

} // namespace
} // namespace velloran
