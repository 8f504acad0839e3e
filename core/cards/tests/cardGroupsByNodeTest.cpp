/*
 * Checks the per-node summary of a card mesh: its counts, and the strandHash stamp that shows
 * whether a node's cards have changed. The tests start from one built mesh of four cards over two
 * nodes, change it or a copy, and look at the groups that come back. No stamp is spelled out as a
 * number; stamps are compared with one another or with zero, so the tests hold whatever values the
 * hash yields.
 */
#include "cards/cardGroupsByNode.h"

#include "cardFixtures.h"
#include "cards/buildMesh.h"

#include <gtest/gtest.h>

#include <memory>

namespace velloran {
namespace {

using fixtures::straightCard;

// Two nodes with two cards each, built.
CardMesh twoNodes() {
    CardMesh mesh;
    mesh.nodeNames = {"a", "b"};
    for (int i = 0; i < 4; ++i) {
        CardMesh::Card card = straightCard(3, 0.2f);
        // Integer division puts cards 0 and 1 on node 0 and cards 2 and 3 on node 1. The tests
        // below pick cards by index and rely on this split.
        card.nodeIndex = i / 2;
        mesh.cards.push_back(std::move(card));
    }
    // Fills the shared vertex arrays, without which a test could not move a vertex through a
    // card's firstVertex.
    buildMesh(mesh, false);
    return mesh;
}

// Stamps in group order, so for twoNodes() index 0 belongs to node a and index 1 to node b.
std::vector<uint64_t> stamps(const CardMesh& mesh, const StrandSet* strands) {
    std::vector<uint64_t> result;
    for (const CardGroup& group : cardGroupsByNode(mesh, strands))
        result.push_back(group.strandHash);
    return result;
}

TEST(CardGroupsByNode, TakesAKnownContentHashInsteadOfHashingTheSet) {
    const auto strands = std::make_shared<const StrandSet>(fixtures::oneStrand());
    const CardMesh mesh = twoNodes();
    // Pairs the set with whatever hash it is handed, true or not, so that a hash taken as given
    // can be told from one computed.
    const auto stampsKnowing = [&](uint64_t hash) {
        std::vector<uint64_t> result;
        for (const CardGroup& group : cardGroupsByNode(mesh, strands.get(), {{strands, hash}}))
            result.push_back(group.strandHash);
        return result;
    };
    const std::vector<uint64_t> hashed = stamps(mesh, strands.get());
    // With the true hash the stamps equal those made without any known hash, so knowing it is only
    // a shortcut.
    EXPECT_EQ(stampsKnowing(strands->contentHash()), hashed);
    // This hash is wrong for the set by one. If the set were hashed again, the stamps would come
    // out equal to `hashed` and both checks below would fail.
    const std::vector<uint64_t> other = stampsKnowing(strands->contentHash() + 1);
    EXPECT_NE(other[0], hashed[0]) << "the known hash is taken, not computed";
    EXPECT_NE(other[1], hashed[1]);
}

TEST(CardGroupsByNode, HashesAheadEachSetTheCardsUseOnce) {
    const auto own = std::make_shared<const StrandSet>(fixtures::oneStrand());
    auto mesh = std::make_shared<CardMesh>(twoNodes());
    // Cards 1 and 3 are on different nodes but share one set, so a list made per card would hold
    // it twice and have three entries instead of two.
    mesh->cards[1].strands = own;
    mesh->cards[3].strands = own;
    auto withCards = std::make_shared<StrandSet>(fixtures::oneStrand());
    // Both sets come from the same fixture. Moving one point makes their contents differ, which
    // the check that the two hashes are unequal depends on.
    withCards->mutableStrandPoints(0)[0].x += 1.0f;
    withCards->cards.push_back(mesh);
    const std::shared_ptr<const StrandSet> strands = withCards;

    const std::vector<KnownContentHash> known = cardSourceContentHashes(strands);
    ASSERT_EQ(known.size(), 2u) << "the set itself and the one set of its own";
    EXPECT_EQ(known[0].set, strands);
    EXPECT_EQ(known[0].hash, strands->contentHash());
    EXPECT_EQ(known[1].set, own);
    EXPECT_EQ(known[1].hash, own->contentHash());
    EXPECT_NE(known[0].hash, known[1].hash);

    EXPECT_TRUE(cardSourceContentHashes(nullptr).empty());
    // A set without cards gives an empty list: not even the set itself is listed.
    EXPECT_TRUE(cardSourceContentHashes(own).empty()) << "no cards";
}

TEST(CardGroupsByNode, CountsEachNodesCards) {
    CardMesh mesh = twoNodes();
    // Card 1 uses card 0's texture. The first record ends up with cards 0, 1 and 3, which makes
    // two textures for three cards.
    mesh.cards[1].textureOwner = 0;
    // Two cards of the same feather count as one feather.
    mesh.cards[0].featherIndex = 3;
    mesh.cards[1].featherIndex = 3;
    mesh.cards[2].rows = 1;
    // Zero width segments count as one: 3 rows make 2 strips of 1 x 2 triangles, so this card adds
    // 4 triangles like cards 0 and 1.
    mesh.cards[3].widthSegments = 0;
    mesh.cards[3].nodeIndex = 7; // out of range: the first record
    const std::vector<CardGroup> groups = cardGroupsByNode(mesh, nullptr);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "a");
    EXPECT_EQ(groups[0].cards, 3u);
    EXPECT_EQ(groups[0].triangles, 4u + 4u + 4u);
    EXPECT_EQ(groups[0].textures, 2u);
    EXPECT_EQ(groups[0].feathers, 1u);
    EXPECT_EQ(groups[1].cards, 1u);
    EXPECT_EQ(groups[1].triangles, 0u) << "one row has no triangles";
    EXPECT_NE(groups[1].strandHash, 0u);

    // Without node names all four cards fall into a single record, whatever their nodeIndex, the
    // out-of-range 7 included.
    mesh.nodeNames.clear();
    const std::vector<CardGroup> one = cardGroupsByNode(mesh, nullptr);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "");
    EXPECT_EQ(one[0].cards, 4u);
}

TEST(CardGroupsByNode, ChangesOnlyTheStampOfTheChangedNode) {
    const StrandSet strands = fixtures::oneStrand();
    const CardMesh base = twoNodes();
    const std::vector<uint64_t> before = stamps(base, &strands);
    ASSERT_NE(before[0], before[1]);

    CardMesh moved = base;
    // Positions of all cards share one array, so the offset starts at card 2's firstVertex. Card 2
    // is on node b, hence group 1 is the one to change.
    moved.positions[moved.cards[2].firstVertex + 1].x += 0.5f;
    CardMesh renamed = base;
    renamed.nodeNames[0] = "c";
    CardMesh fewer = base;
    fewer.cards.pop_back();
    struct Case {
        const char* name;
        const CardMesh& mesh;
        // Index of the one group whose stamp has to differ from `before`.
        std::size_t changed;
    };
    const Case cases[] = {
        {"a vertex of b", moved, 1}, {"a's name", renamed, 0}, {"b's card count", fewer, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint64_t> after = stamps(c.mesh, &strands);
        // One comparison covers both directions: the changed group's stamp must differ and the
        // other group's must stay.
        for (std::size_t g = 0; g < 2; ++g)
            EXPECT_EQ(after[g] != before[g], g == c.changed) << "group " << g;
    }

    StrandSet other = strands;
    other.mutablePoints()[3].x += 1.0f;
    CardMesh ownSet = base;
    // Only card 0, on node a, gets a set of its own. Node b still uses the set passed in, so its
    // stamp must not move.
    ownSet.cards[0].strands = std::make_shared<const StrandSet>(other);
    const std::vector<uint64_t> withSet = stamps(ownSet, &strands);
    EXPECT_NE(withSet[0], before[0]);
    EXPECT_EQ(withSet[1], before[1]);
    EXPECT_NE(stamps(base, &other)[1], before[1]) << "the content of the set takes part";
}

} // namespace
} // namespace velloran
