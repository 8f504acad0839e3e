/*
 * Checks how the cards of a laid-out mesh take over cells, mirroring, widths and colours from the
 * entries of an atlas. Cards hold strand indices while entries hold strand ids, and the strand set
 * passed along links the two; ids start at 100 so that mixing them up makes a test fail. The
 * return value counts the cards matched by their strands. A card without such a match can still
 * get an entry of a fitting kind, but is not counted.
 */
#include "cards/applyCardAtlas.h"

#include "cardFixtures.h"
#include "cards/CardMeshRecords.h"
#include "cards/cardGroupsByNode.h"
#include "cards/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velloran {
namespace {

using fixtures::straightCard;

// Strands with ids 100 + index, as many as asked.
StrandSet strandsFromId100(int count) {
    StrandSet strands;
    for (int i = 0; i < count; ++i)
        strands.addStrand(100 + static_cast<uint64_t>(i), fixtures::line({0, 0, 0}, {0, 1, 0}), {},
                          {});
    return strands;
}

// The cell is {left u, lower v, right u, upper v}, a tenth of the texture wide and half of it
// high, so tests can tell entries apart by their first value.
CardAtlas::Entry entryOf(const std::string& node, std::vector<uint64_t> ids, float u) {
    CardAtlas::Entry entry;
    entry.node = node;
    entry.strands = std::move(ids);
    entry.cell = {u, 0.0f, u + 0.1f, 0.5f};
    return entry;
}

// A laid-out mesh of cards of node "cards", one per list of strand indices.
CardMesh meshOf(const std::vector<std::vector<uint64_t>>& strandLists) {
    CardMesh mesh;
    mesh.nodeNames = {"cards"};
    for (const auto& indices : strandLists) {
        CardMesh::Card card = straightCard(3, 0.2f);
        card.strandIndices = indices;
        // Two samples per card matter: an entry's colours are taken over when their number agrees,
        // and a test below gives one colour to see them refused.
        card.colorSamples = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
        mesh.cards.push_back(std::move(card));
    }
    // The layout has to come before the atlas is applied. It fills the texture coordinates and
    // gives each card a cell of its own, which is the state the tests start from.
    layout(mesh, 0.004f);
    return mesh;
}

TEST(ApplyCardAtlas, ChangesNothingWithoutEntriesOrCards) {
    const StrandSet strands = strandsFromId100(2);
    CardMesh mesh = meshOf({{0}, {1}});
    // The copy is taken after the layout, so the comparison shows that an empty atlas leaves these
    // coordinates as they were.
    const std::vector<float> texU = mesh.texU;
    EXPECT_EQ(applyCardAtlas(mesh, CardAtlas{}, &strands), 0u);
    EXPECT_EQ(mesh.texU, texU);
    CardMesh empty;
    EXPECT_EQ(applyCardAtlas(empty, CardAtlas{{entryOf("cards", {100}, 0.0f)}}, &strands), 0u);
    EXPECT_TRUE(empty.positions.empty());
}

TEST(ApplyCardAtlas, GivesACardTheEntryListingItsStrands) {
    const StrandSet strands = strandsFromId100(4);
    CardAtlas atlas;
    // Seven entries without strands come first, so a card that took an entry by position instead
    // of by strand ids would get the wrong one.
    for (int e = 0; e < 7; ++e)
        atlas.cards.push_back(entryOf("cards", {}, 0.0f));
    CardAtlas::Entry seventh = entryOf("cards", {102, 103}, 0.7f);
    seventh.mirrored = true;
    seventh.textureWidth = 0.05f;
    seventh.colors = {{1, 0, 0}, {0, 1, 0}};
    atlas.cards.push_back(seventh);
    // Indices 2 and 3 are the strands with ids 102 and 103, which the last entry lists. Two equal
    // cards show that one entry can serve both.
    CardMesh mesh = meshOf({{2, 3}, {2, 3}});
    EXPECT_EQ(applyCardAtlas(mesh, atlas, &strands), 2u);
    for (const CardMesh::Card& card : mesh.cards) {
        EXPECT_EQ(card.cell, seventh.cell);
        EXPECT_TRUE(card.mirrored);
        EXPECT_EQ(card.widthOverride, 0.05f);
        EXPECT_EQ(card.ownerColorSamples, seventh.colors);
    }
    // An owner of -1 marks a card that owns its cell; otherwise the value is the index of the card
    // whose cell it shows.
    EXPECT_EQ(mesh.cards[0].textureOwner, -1);
    EXPECT_EQ(mesh.cards[1].textureOwner, 0) << "the second card shows the first one's cell";
    // No vertex leaves its cell.
    for (std::size_t v = 0; v < mesh.texU.size(); ++v) {
        EXPECT_GE(mesh.texU[v], seventh.cell[0] - 1e-6f);
        EXPECT_LE(mesh.texU[v], seventh.cell[2] + 1e-6f);
        EXPECT_GE(mesh.texV[v], seventh.cell[1] - 1e-6f);
        EXPECT_LE(mesh.texV[v], seventh.cell[3] + 1e-6f);
    }
}

TEST(ApplyCardAtlas, PrefersAnUntakenEntryThenTheLowerNumberOnEqualVotes) {
    const StrandSet strands = strandsFromId100(2);
    // Both entries list id 100 and get equal votes. The first card takes entry 0 as the lower
    // number, the second takes entry 1 because 0 is taken, and the third gets entry 0 again once
    // none is free.
    const CardAtlas atlas{{entryOf("cards", {100}, 0.0f), entryOf("cards", {100}, 0.2f)}};
    CardMesh mesh = meshOf({{0}, {0}, {0}});
    EXPECT_EQ(applyCardAtlas(mesh, atlas, &strands), 3u);
    EXPECT_EQ(mesh.cards[0].cell, atlas.cards[0].cell);
    EXPECT_EQ(mesh.cards[1].cell, atlas.cards[1].cell);
    EXPECT_EQ(mesh.cards[2].cell, atlas.cards[0].cell);
}

TEST(ApplyCardAtlas, CardsOnOneCellShareItsTextureAsTheBakeDid) {
    // A bake of five cards in two textures: each card has its entry, three on one cell and two
    // on another.
    const StrandSet strands = strandsFromId100(5);
    CardAtlas atlas;
    for (int e = 0; e < 5; ++e)
        atlas.cards.push_back(
            entryOf("cards", {100 + static_cast<uint64_t>(e)}, e % 2 == 0 ? 0.0f : 0.4f));
    CardMesh mesh = meshOf({{0}, {1}, {2}, {3}, {4}});
    ASSERT_EQ(textureCount(mesh), 5u) << "laid out alone, each card owns a cell";
    EXPECT_EQ(applyCardAtlas(mesh, atlas, &strands), 5u);
    std::vector<int32_t> owners;
    for (const CardMesh::Card& card : mesh.cards)
        owners.push_back(card.textureOwner);
    // The first card on a cell owns it: cards 2 and 4 point at card 0, and card 3 at card 1.
    // Ownership follows the cell, not the entry, as each card matched an entry of its own.
    EXPECT_EQ(owners, (std::vector<int32_t>{-1, -1, 0, 1, 0}));
    EXPECT_EQ(textureCount(mesh), 2u);
    EXPECT_EQ(cardGroupsByNode(mesh, &strands)[0].textures, 2u);
}

TEST(ApplyCardAtlas, GivesACardWithoutVotesAnEntryOfItsKind) {
    const StrandSet strands = strandsFromId100(2);
    // None of these entries lists a strand, so no votes can arise and the choice rests on the
    // feather and flyaway flags.
    CardAtlas::Entry feather = entryOf("cards", {}, 0.1f);
    feather.feather = true;
    CardAtlas::Entry plain = entryOf("cards", {}, 0.3f);
    CardAtlas::Entry flyaway = entryOf("cards", {}, 0.5f);
    flyaway.flyaway = true;
    struct Case {
        const char* name;
        CardAtlas atlas;
        float u;
    };
    const Case cases[] = {
        {"its node's feather entry", {{plain, feather, flyaway}}, 0.1f},
        {"a plain entry without feather entries", {{flyaway, plain}}, 0.3f},
        {"a flyaway entry with neither", {{flyaway}}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardMesh mesh = meshOf({{1}});
        // Index 0 already makes the card a feather. It prefers a feather entry, then a plain one,
        // then a flyaway one, whatever their order in the atlas.
        mesh.cards[0].featherIndex = 0;
        EXPECT_EQ(applyCardAtlas(mesh, c.atlas, &strands), 0u);
        EXPECT_EQ(mesh.cards[0].cell[0], c.u);
    }
}

TEST(ApplyCardAtlas, KeepsTheTintWhenTheColourCountDiffers) {
    const StrandSet strands = strandsFromId100(1);
    CardAtlas::Entry entry = entryOf("other node", {100}, 0.0f);
    // One colour against the card's two samples: the card is still matched and counted, but keeps
    // its own samples and its tints stay white.
    entry.colors = {{1, 0, 0}};
    CardMesh mesh = meshOf({{0}});
    EXPECT_EQ(applyCardAtlas(mesh, CardAtlas{{entry}}, &strands), 1u)
        << "an atlas without the card's node matches over all entries";
    EXPECT_EQ(mesh.cards[0].ownerColorSamples, mesh.cards[0].colorSamples);
    for (const Vec3f& tint : mesh.tints)
        EXPECT_EQ(tint, (Vec3f{1.0f, 1.0f, 1.0f}));
}

} // namespace
} // namespace velloran
