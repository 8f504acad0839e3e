/*
 * Checks how layout hands out atlas cells to cards and builds the mesh. A card may show another
 * card's texture through textureOwner; such links are repaired first if they point at the card
 * itself, past the end or at a card that is no owner, and a borrower then gets its owner's cell
 * and colour samples.
 */
#include "cards/layout.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using fixtures::straightCard;

// Four cards 1 wide and 1 long, each with its own colour samples.
CardMesh fourCards() {
    CardMesh mesh;
    for (int i = 0; i < 4; ++i) {
        CardMesh::Card card = straightCard(3, 1.0f);
        // The index as red value makes the samples of any two cards differ, so a copy from the
        // wrong owner shows up.
        card.colorSamples = {Vec3f{static_cast<float>(i), 0.0f, 0.0f}};
        mesh.cards.push_back(std::move(card));
    }
    return mesh;
}

TEST(Layout, RepairsOwnersAndSharesCellsWithTheCardsThatShowThem) {
    CardMesh mesh = fourCards();
    mesh.cards[0].textureOwner = 0;  // itself
    mesh.cards[1].textureOwner = 9;  // past the end
    mesh.cards[2].textureOwner = 3;  // an owner
    mesh.cards[3].textureOwner = -1; // owns
    layout(mesh, 0.004f);
    EXPECT_EQ(mesh.spacing, 0.004f);
    EXPECT_EQ(mesh.cards[0].textureOwner, -1);
    EXPECT_EQ(mesh.cards[1].textureOwner, -1);
    EXPECT_EQ(mesh.cards[2].textureOwner, 3);
    EXPECT_EQ(mesh.cards[2].cell, mesh.cards[3].cell);
    EXPECT_EQ(mesh.cards[2].ownerColorSamples, mesh.cards[3].colorSamples);
    EXPECT_EQ(mesh.cards[0].ownerColorSamples, mesh.cards[0].colorSamples);
    EXPECT_NE(mesh.cards[0].cell, mesh.cards[1].cell);
    EXPECT_FALSE(mesh.positions.empty());
}

TEST(Layout, CutsAChainAtItsFirstCard) {
    CardMesh mesh = fourCards();
    // Only card 0 is cut loose and becomes an owner; card 1 keeps its link because card 2 owns its
    // texture.
    mesh.cards[0].textureOwner = 1; // shows a card that shows another
    mesh.cards[1].textureOwner = 2;
    layout(mesh, 0.004f);
    EXPECT_EQ(mesh.cards[0].textureOwner, -1);
    EXPECT_EQ(mesh.cards[1].textureOwner, 2);
    EXPECT_EQ(mesh.cards[1].cell, mesh.cards[2].cell);
}

TEST(Layout, GivesEveryOwnerAGridCellWhenTheGapIsTooLarge) {
    CardMesh mesh = fourCards();
    mesh.cards.push_back(straightCard(3, 1.0f));
    // Five owners need a 3 by 3 grid, and index 4 is its middle cell, from 1/3 to 2/3 both ways.
    layout(mesh, 0.6f);
    const std::array<float, 4> expected{1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(mesh.cards[4].cell[k], expected[k], 1e-6f);
}

} // namespace
} // namespace velloran
