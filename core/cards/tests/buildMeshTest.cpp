/*
 * Checks the vertex and quad buffers that buildMesh lays out from card rows, and the colour ratio
 * that tintAt returns. A typical test shapes cards from straightCard, puts them into a CardMesh,
 * calls buildMesh with or without clamping and reads the buffers by fixed index. Those indices
 * rest on one layout: card after card, row after row from the root, and the negative edge first
 * within a row. The last test builds the same meshes serially and from parallelFor tasks and
 * expects identical buffers, so a build may not depend on state shared between meshes.
 */
#include "cards/buildMesh.h"

#include "cardFixtures.h"
#include "cards/CardOrigin.h"
#include "cards/CardsSettings.h"
#include "cards/buildCardStrips.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fixtures::straightCard;

std::size_t vertexCount(const CardMesh& mesh) { return mesh.positions.size(); }

void expectConsistentBuffers(const CardMesh& mesh) {
    // The position count is the reference; the other per-vertex buffers must run parallel to it.
    const std::size_t n = mesh.positions.size();
    EXPECT_EQ(mesh.normals.size(), n);
    EXPECT_EQ(mesh.texU.size(), n);
    EXPECT_EQ(mesh.texV.size(), n);
    EXPECT_EQ(mesh.tints.size(), n);
    // Iridescence is optional: the buffer is either absent as a whole or has one value per vertex.
    EXPECT_TRUE(mesh.vertexIridescence.empty() || mesh.vertexIridescence.size() == n);
    EXPECT_EQ(mesh.quads.size() % 4, 0u);
    // The cast also catches negative indices, since -1 becomes a huge unsigned value and fails the
    // comparison.
    for (int32_t q : mesh.quads)
        EXPECT_LT(static_cast<std::size_t>(q), n);
}

TEST(BuildMesh, NoCardsEmptyEveryBuffer) {
    CardMesh mesh;
    // Leftovers from an earlier build: with no cards to lay out, buildMesh has to clear them
    // instead of returning early with the old contents.
    mesh.positions.resize(3);
    mesh.quads.resize(4);
    mesh.vertexIridescence.resize(3);
    buildMesh(mesh, false);
    EXPECT_TRUE(mesh.positions.empty());
    EXPECT_TRUE(mesh.quads.empty());
    EXPECT_TRUE(mesh.vertexIridescence.empty());
}

TEST(BuildMesh, GridsOfRowsAndColumns) {
    // perRow is the expected vertex count of a row, one more than the segments, with 0 segments
    // counted as 1. Folding adds no vertices in any of these cases.
    struct Case {
        const char* name;
        int widthSegments;
        bool folded;
        std::size_t perRow;
    };
    const Case cases[] = {
        {"three segments", 3, false, 4},
        {"folded with two segments", 2, true, 3},
        {"folded with one segment is plain", 1, true, 2},
        {"folded with three segments is plain", 3, true, 4},
        {"no segments read as one", 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardMesh mesh;
        CardMesh::Card card = straightCard(4, 0.5f);
        card.widthSegments = c.widthSegments;
        card.folded = c.folded;
        // Two equal cards, so that the second one shows whether vertex offsets carry over from the
        // first.
        mesh.cards = {card, card};
        buildMesh(mesh, false);
        expectConsistentBuffers(mesh);
        // Two cards of four rows. With three segments that is 2 * 4 * 4 = 32 vertices, the second
        // card starting at 16, and 2 * 3 * 3 quads of four indices = 72.
        EXPECT_EQ(vertexCount(mesh), 2 * 4 * c.perRow);
        EXPECT_EQ(mesh.cards[1].firstVertex, 4 * c.perRow);
        EXPECT_EQ(mesh.quads.size(), 2 * 3 * (c.perRow - 1) * 4);
        // The second card's first quad joins its rows 0 and 1.
        const auto b = static_cast<int32_t>(4 * c.perRow);
        const auto w = static_cast<int32_t>(c.perRow);
        // Skips the first card's indices: three gaps between its rows, perRow - 1 quads in each,
        // four indices per quad. With three segments the second card starts at index 36.
        const std::size_t q = 3 * (c.perRow - 1) * 4;
        // The corners go round the quad: along the lower row, up, and back along the upper row.
        // With three segments they are 16, 17, 21, 20.
        EXPECT_EQ(std::vector<int32_t>(mesh.quads.begin() + q, mesh.quads.begin() + q + 4),
                  (std::vector<int32_t>{b, b + 1, b + w + 1, b + w}));
    }
}

TEST(BuildMesh, MapsEachCardIntoItsCell) {
    CardMesh mesh;
    CardMesh::Card card = straightCard(3, 0.5f);
    // A cell is {uMin, vMin, uMax, vMax}. The three rows lie at t = 0, 0.5 and 1, so v runs 0.1,
    // 0.3, 0.5 from root to tip.
    card.cell = {0.2f, 0.1f, 0.4f, 0.5f};
    CardMesh::Card mirrored = card;
    mirrored.mirrored = true;
    mesh.cards = {card, mirrored};
    buildMesh(mesh, false);
    // Rows of two vertices: negative edge first.
    EXPECT_EQ(mesh.texU[0], 0.2f);
    EXPECT_EQ(mesh.texU[1], 0.4f);
    // The first card has 3 * 2 = 6 vertices, so index 6 is the mirrored card's first. Mirroring
    // swaps only u; positions do not enter into it.
    EXPECT_EQ(mesh.texU[6], 0.4f) << "mirrored: uMax at the negative edge";
    EXPECT_EQ(mesh.texU[7], 0.2f);
    EXPECT_EQ(mesh.texV[0], 0.1f);
    EXPECT_NEAR(mesh.texV[2], 0.3f, 1e-7f);
    EXPECT_EQ(mesh.texV[4], 0.5f);
    // Half the width of 0.5 to the negative side of the row point. The zero tolerance asks for the
    // exact value.
    EXPECT_TRUE(vec3Near(mesh.positions[0], {-0.25f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(vec3Near(mesh.normals[0], {0.0f, 0.0f, 1.0f}, 0.0f));
    EXPECT_EQ(mesh.tints[0], (Vec3f{1, 1, 1}));
}

TEST(BuildMesh, WideRowsLeaveTheCellUnlessClamped) {
    CardMesh::Card card = straightCard(3, 0.5f);
    // The override is the width that fills the cell, while rowWidths still sets how wide each row
    // is. Rows 0 and 2 are 0.5 wide, twice the override; row 1 is narrower than it.
    card.widthOverride = 0.25f;
    card.rowWidths[1] = 0.1f;
    card.cell = {0.2f, 0.0f, 0.4f, 1.0f};
    for (bool clamp : {false, true}) {
        SCOPED_TRACE(clamp);
        CardMesh mesh;
        mesh.cards = {card};
        buildMesh(mesh, clamp);
        // Row 0 spans twice the card's width: u = 0.5 -+ 1 in the cell's units.
        EXPECT_NEAR(mesh.texU[0], clamp ? 0.2f : 0.1f, 1e-6f);
        EXPECT_NEAR(mesh.texU[1], clamp ? 0.4f : 0.5f, 1e-6f);
        // A narrow row stays centred inside the cell.
        EXPECT_NEAR(mesh.texU[2], 0.3f - 0.2f * 0.2f, 1e-6f);
        EXPECT_NEAR(mesh.texU[3], 0.3f + 0.2f * 0.2f, 1e-6f);
    }
}

TEST(BuildMesh, SnapsTheRootRowAndFadesTheSnap) {
    // With 21 rows the spacing is 0.05, which puts exactly one row strictly between the root and t
    // = 0.1, where the snap has faded out.
    CardMesh::Card card = straightCard(21, 0.5f);
    // One point per vertex of row 0, both 0.1 below where the row would put them.
    card.rootPoints = {{-0.25f, -0.1f, 0.0f}, {0.25f, -0.1f, 0.0f}};
    CardMesh mesh;
    mesh.cards = {card};
    buildMesh(mesh, false);
    EXPECT_EQ(mesh.positions[0], card.rootPoints[0]);
    EXPECT_EQ(mesh.positions[1], card.rootPoints[1]);
    // Row 1 sits at t = 0.05: half the shift.
    EXPECT_NEAR(mesh.positions[2].y, 0.05f - 0.05f, 1e-6f);
    // Row 2 (t = 0.1) and beyond are where the rows put them.
    EXPECT_NEAR(mesh.positions[4].y, 0.1f, 1e-6f);

    // One point is left for a row of two vertices. A partial snap would tear the root row, so the
    // whole list is ignored and the row keeps its own place.
    card.rootPoints.pop_back();
    mesh.cards = {card};
    buildMesh(mesh, false);
    EXPECT_TRUE(vec3Near(mesh.positions[0], {-0.25f, 0.0f, 0.0f}, 0.0f))
        << "root points of another count are ignored";
    card.rootPoints.clear();
    mesh.cards = {card};
    buildMesh(mesh, false);
    EXPECT_TRUE(vec3Near(mesh.positions[1], {0.25f, 0.0f, 0.0f}, 0.0f));
}

TEST(BuildMesh, ShadingNormals) {
    // Expected normals run from the negative edge to the positive one. A bow of 0.5 tilts the
    // edges 45 degrees outward, and volume normals replace the bowed ones. A fold takes precedence
    // over both: each half is tilted by its own slope, and the middle vertex gets the normalized
    // sum of the two.
    struct Case {
        const char* name;
        int widthSegments;
        float curvature;
        bool folded;
        bool volume;
        std::vector<Vec3f> expected; // row 0
    };
    const Vec3f side{1, 0, 0};
    const Vec3f n{0, 0, 1};
    const Case cases[] = {
        {"bowed", 2, 0.5f, false, false, {normalized(n - side), n, normalized(n + side)}},
        {"volume normals", 2, 0.5f, false, true, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        {"folded",
         2,
         0.5f,
         true,
         true,
         {normalized(n + side * 0.5f),
          normalized(normalized(n + side * 0.5f) + normalized(n - side * 2.0f)),
          normalized(n - side * 2.0f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardMesh::Card card = straightCard(2, 0.5f);
        card.widthSegments = c.widthSegments;
        card.curvature = c.curvature;
        card.folded = c.folded;
        if (c.volume)
            card.rowVolumeNormals.assign(2, {0, 1, 0});
        // Set on the unfolded cards too, whose expected normals show that slopes count only when
        // the card is folded. There is one entry for two rows, so row 1 has to cope with a missing
        // slope.
        card.rowFoldSlopesPositive = {2.0f};
        card.rowFoldSlopesNegative = {0.5f};
        CardMesh mesh;
        mesh.cards = {card};
        buildMesh(mesh, false);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(vec3Near(mesh.normals[i], c.expected[i], 1e-6f)) << i;
        // Row 1 has no slopes: the flat normals of each half.
        if (c.folded) {
            // Vertices 3 to 5 form row 1, so 4 is its middle vertex, where the two halves meet.
            EXPECT_TRUE(vec3Near(mesh.normals[4], n, 1e-6f));
        }
    }
}

TEST(BuildMesh, IridescenceOnlyWhenSomeCardHasAny) {
    CardMesh mesh;
    CardMesh::Card card = straightCard(2, 0.5f);
    card.widthSegments = 2;
    mesh.cards = {card, card};
    buildMesh(mesh, false);
    EXPECT_TRUE(mesh.vertexIridescence.empty());

    // The pair is {negative edge, positive edge}. The middle column gets the value halfway, 0.4.
    mesh.cards[0].edgeIridescence = {0.2f, 0.6f};
    buildMesh(mesh, false);
    // Two cards of two rows and three columns. One iridescent card is enough to size the buffer
    // for both, and the other card's six entries are zero.
    ASSERT_EQ(mesh.vertexIridescence.size(), 12u);
    const std::vector<float> first(mesh.vertexIridescence.begin(),
                                   mesh.vertexIridescence.begin() + 3);
    EXPECT_NEAR(first[0], 0.2f, 1e-7f);
    EXPECT_NEAR(first[1], 0.4f, 1e-7f);
    EXPECT_NEAR(first[2], 0.6f, 1e-7f);
    EXPECT_EQ(std::vector<float>(mesh.vertexIridescence.begin() + 6, mesh.vertexIridescence.end()),
              std::vector<float>(6, 0.0f));
}

TEST(BuildMesh, CardsWithIncompleteRowsGetNoVertices) {
    CardMesh mesh;
    CardMesh::Card broken = straightCard(3, 0.5f);
    // Claims five rows while the row arrays hold three, so reading by the row count would run past
    // their ends.
    broken.rows = 5;
    CardMesh::Card single = straightCard(3, 0.5f);
    // A single row has nothing to join to and can form no quad.
    single.rows = 1;
    mesh.cards = {broken, single, straightCard(3, 0.5f)};
    buildMesh(mesh, false);
    expectConsistentBuffers(mesh);
    EXPECT_EQ(vertexCount(mesh), 6u);
    // Skipped cards stay in the list but take up no vertices, so the third card starts at 0.
    EXPECT_EQ(mesh.cards[2].firstVertex, 0u);
}

TEST(TintAt, RatioOfOwnToOwnerColours) {
    CardMesh::Card card;
    EXPECT_EQ(tintAt(card, 0.5f), (Vec3f{1, 1, 1})) << "no samples";
    card.colorSamples.assign(7, {0.5f, 0.5f, 0.5f});
    card.ownerColorSamples = card.colorSamples;
    EXPECT_EQ(tintAt(card, 0.5f), (Vec3f{1, 1, 1})) << "7 samples";

    // Per channel: 0.9 / 0.3 = 3 is cut to 2, a zero owner value gives 1 instead of a division by
    // zero, and 0.2 / 0.4 = 0.5.
    card.colorSamples.assign(8, {0.9f, 0.3f, 0.2f});
    card.ownerColorSamples.assign(8, {0.3f, 0.0f, 0.4f});
    EXPECT_TRUE(vec3Near(tintAt(card, 0.3f), {2.0f, 1.0f, 0.5f}, 1e-6f))
        << "clamped at 2, owner black gives 1";
    card.ownerColorSamples.pop_back();
    EXPECT_EQ(tintAt(card, 0.3f), (Vec3f{1, 1, 1})) << "owner samples of another count";

    // Along the card: samples 6 and 7 at t = 1 (f = 1), the ends clamped.
    card.ownerColorSamples.assign(8, {1.0f, 1.0f, 1.0f});
    // A ramp from 0 to 0.7 over a white owner, so the tint equals the interpolated sample. t = 0.5
    // falls at 3.5, midway between 0.3 and 0.4, which gives 0.35.
    for (int i = 0; i < 8; ++i)
        card.colorSamples[static_cast<std::size_t>(i)] =
            Vec3f{1, 1, 1} * (0.1f * static_cast<float>(i));
    EXPECT_TRUE(vec3Near(tintAt(card, 1.0f), {0.7f, 0.7f, 0.7f}, 1e-6f));
    EXPECT_TRUE(vec3Near(tintAt(card, 2.0f), {0.7f, 0.7f, 0.7f}, 1e-6f));
    EXPECT_TRUE(vec3Near(tintAt(card, -1.0f), {0.0f, 0.0f, 0.0f}, 1e-6f));
    EXPECT_TRUE(vec3Near(tintAt(card, 0.5f), {0.35f, 0.35f, 0.35f}, 1e-6f));
}

TEST(ConcurrentBuildMesh, TasksGiveTheSerialBuffers) {
    const StrandSet tuft = fixtures::roundTuft();
    const auto scalp = fixtures::planeScalp();
    std::vector<CardMesh> meshes(8);
    // The settings vary with m so that the tasks differ in size and shape: 2 to 5 crossed cards, 1
    // to 3 segments, curvature 0 to 0.5.
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        CardsSettings settings;
        settings.crossCount = 2 + static_cast<int32_t>(m % 4);
        settings.widthSegments = 1 + static_cast<int32_t>(m % 3);
        settings.curvature = 0.25f * static_cast<float>(m % 3);
        meshes[m].cards = buildCardStrips(tuft, fixtures::allStrands(tuft), scalp.get(), settings,
                                          CardOrigin{}, nullptr);
        for (std::size_t c = 0; c < meshes[m].cards.size(); ++c) {
            const float u = 0.1f * static_cast<float>(c);
            meshes[m].cards[c].cell = {u, 0.0f, u + 0.1f, 0.5f};
            meshes[m].cards[c].mirrored = c % 2 == 1;
            // Even meshes have no iridescence and odd ones have some, which covers both the empty
            // and the filled buffer.
            meshes[m].cards[c].edgeIridescence = {0.0f, 0.1f * static_cast<float>(m % 2)};
        }
    }
    // Copied before building, so that the serial and the parallel runs start from the same cards.
    std::vector<CardMesh> serial = meshes;
    for (CardMesh& mesh : serial)
        buildMesh(mesh, false);
    for (std::size_t threads : {1u, 0u}) {
        SCOPED_TRACE(threads);
        setThreadCount(threads);
        std::vector<CardMesh> parallel = meshes;
        // Each task writes only the mesh of its own index; the vector itself is not resized while
        // tasks run.
        parallelFor(0, parallel.size(), [&](std::size_t m) { buildMesh(parallel[m], false); });
        for (std::size_t m = 0; m < parallel.size(); ++m) {
            EXPECT_EQ(parallel[m].positions, serial[m].positions) << m;
            EXPECT_EQ(parallel[m].normals, serial[m].normals) << m;
            EXPECT_EQ(parallel[m].texU, serial[m].texU) << m;
            EXPECT_EQ(parallel[m].texV, serial[m].texV) << m;
            EXPECT_EQ(parallel[m].tints, serial[m].tints) << m;
            EXPECT_EQ(parallel[m].vertexIridescence, serial[m].vertexIridescence) << m;
            EXPECT_EQ(parallel[m].quads, serial[m].quads) << m;
            // Cards are compared as well because buildMesh writes firstVertex into them.
            expectSameCards(parallel[m].cards, serial[m].cards);
        }
    }
    // The thread count outlives the test, so it is left at 0 whatever order the loop uses.
    setThreadCount(0);
}

} // namespace
} // namespace velloran
