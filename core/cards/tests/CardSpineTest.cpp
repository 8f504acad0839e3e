/*
 * Checks which lists stand for a card's centre line and how its overall width follows from them.
 * cardSpine picks the spine lists or the row lists as a set, and cardWidth reads the widths of
 * that choice unless an override applies.
 */
#include "cards/CardSpine.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(CardSpine, ChoosesTheSpineWhenItHasTwoPoints) {
    CardMesh::Card card = fixtures::straightCard(3, 0.5f);
    card.spineWidths = {0.2f, 0.7f};
    card.spinePoints.resize(2);
    // Comparing addresses shows that the result refers to the card's own lists, so it is valid
    // only as long as they are.
    EXPECT_EQ(&cardSpine(card).points, &card.spinePoints);
    EXPECT_EQ(&cardSpine(card).widths, &card.spineWidths);
    EXPECT_EQ(&cardSpine(card).foldSlopesNegative, &card.spineFoldSlopesNegative);
    EXPECT_EQ(cardWidth(card), 0.7f);
    // One point makes no segment, so every list switches to the rows together and the spine width
    // 0.7 no longer counts.
    card.spinePoints.resize(1);
    EXPECT_EQ(&cardSpine(card).points, &card.rowPoints);
    EXPECT_EQ(&cardSpine(card).sides, &card.rowSides);
    EXPECT_EQ(&cardSpine(card).foldSlopesPositive, &card.rowFoldSlopesPositive);
    EXPECT_EQ(cardWidth(card), 0.5f);
}

TEST(CardSpine, WidthIsTheOverrideElseTheWidestAtLeastATiny) {
    struct Case {
        float override;
        std::vector<float> widths;
        float expected;
    };
    // Only a positive override applies, even if narrower than the widest entry. The floor of 1e-9
    // keeps a division by the width finite.
    const Case cases[] = {
        {0.0f, {0.1f, 0.4f, 0.3f}, 0.4f},
        {0.25f, {0.1f, 0.4f}, 0.25f},
        {-1.0f, {0.1f, 0.2f}, 0.2f},
        {0.0f, {0.0f, 0.0f}, 1e-9f},
        {0.0f, {}, 1e-9f},
    };
    for (const Case& c : cases) {
        CardMesh::Card card;
        card.widthOverride = c.override;
        card.rowWidths = c.widths;
        EXPECT_EQ(cardWidth(card), c.expected) << c.override << ", " << c.widths.size();
    }
}

} // namespace
} // namespace velloran
