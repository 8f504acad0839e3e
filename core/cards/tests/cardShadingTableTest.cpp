/*
 * Checks the table that holds, for each strand set in use, its strand colours and a fallback
 * colour. Sets are looked up by address, and one the table doesn't know gets a shared default
 * entry.
 */
#include "cards/cardShadingTable.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using namespace fixtures;

TEST(CardShadingTable, HoldsTheGivenSetAndEveryCardsOwnSetOnce) {
    StrandBuilder builder;
    builder.add(line({}, {0.0f, 1.0f, 0.0f}),
                {{"colorR", 1.0f}, {"colorG", 0.0f}, {"colorB", 0.0f}});
    const auto given = std::make_shared<const StrandSet>(builder.build());
    const auto own = std::make_shared<const StrandSet>(fixtures::oneStrand());
    std::vector<CardMesh::Card> cards(3);
    // Two cards share one set, so the table has two entries: the given set and this one.
    cards[1].strands = own;
    cards[2].strands = own;
    const Vec3f fallback{0.5f, 0.25f, 0.0f};

    const CardShadingTable table = cardShadingTable(cards, given.get(), fallback);
    EXPECT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.find(given.get()).strandColors.size(), 1u);
    EXPECT_TRUE(vec3Near(table.find(own.get()).fallbackColor, fallback, 0.0f));
    const StrandSet stranger;
    // Compares addresses to prove that the lookup returns the table's own `missing` entry, not a
    // copy.
    EXPECT_EQ(&table.find(&stranger), &table.missing);
    EXPECT_TRUE(vec3Near(table.missing.fallbackColor, {0.3f, 0.2f, 0.12f}, 0.0f));
    EXPECT_TRUE(table.missing.strandColors.empty());

    // Without a given set only the cards' own set is left.
    EXPECT_EQ(cardShadingTable(cards, nullptr, fallback).entries.size(), 1u);
    EXPECT_TRUE(cardShadingTable({}, nullptr, fallback).entries.empty());
}

} // namespace
} // namespace velloran
