/*
 * Checks how a whole strand set becomes feather cards: short and invalid feathers are left out,
 * the card budget is applied, and similar feathers share textures. A vaned feather gives one card
 * and a down feather a cross of several, all in one list; textureOwner is an index into that list,
 * or -1 for a card with its own texture. Cards are built without a scalp, and stripOfFeather
 * rebuilds a feather's strip the same way so that cards can be measured against it. Vane asymmetry
 * and feature vector are checked directly at the end.
 */
#include "cards/buildFeatherCards.h"

#include "cardFixtures.h"
#include "cards/CardsSettings.h"
#include "cards/buildFeatherStrip.h"
#include "cards/collectFeathers.h"
#include "cards/strandGroupSpine.h"
#include "strands/mathConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

using namespace fixtures;

std::vector<CardMesh::Card> featherCards(const StrandSet& strands, const CardsSettings& settings,
                                         std::vector<uint8_t>* takenOut = nullptr) {
    std::vector<uint8_t> taken;
    std::vector<CardMesh::Card> cards = buildFeatherCards(strands, nullptr, settings, taken);
    if (takenOut != nullptr)
        *takenOut = taken;
    return cards;
}

// Down feathers of these lengths side by side; returns their shafts' indices.
StrandSet downFeathers(const std::vector<float>& lengths, std::vector<uint64_t>& shafts) {
    StrandBuilder builder;
    // The index serves as feather id and sets the place along x, so the feathers stay apart. Shaft
    // indices are appended without clearing the vector, so a caller that reads them by feather
    // must pass an empty one.
    for (std::size_t i = 0; i < lengths.size(); ++i)
        shafts.push_back(addDownFeather(builder, {3.0f * static_cast<float>(i), 0.0f, 0.0f},
                                        static_cast<float>(i), lengths[i]));
    return builder.build();
}

TEST(BuildFeatherCards, TheBudgetDropsTheShortestFeathersFirst) {
    struct Case {
        const char* name;
        std::vector<float> lengths;
        int maxCards;
        int crossCount;
        std::vector<std::size_t> kept; // feathers, in order
    };
    // Feathers are dropped whole until the cards fit. In the first case 3 x 2 = 6 cards exceed 5,
    // so the feather of 0.6 goes and 4 cards remain. In the last case 0.5 and then 0.7 go; the 2
    // cards left still exceed 1, but the last feather stays.
    const Case cases[] = {
        {"three crosses of two, five cards allowed", {1.0f, 0.8f, 0.6f}, 5, 2, {0, 1}},
        {"equal lengths: the earlier goes first", {1.0f, 1.0f, 1.0f}, 5, 2, {1, 2}},
        {"the last feather stays over the budget", {1.0f}, 1, 3, {0}},
        {"no budget", {1.0f, 0.8f, 0.6f}, 0, 2, {0, 1, 2}},
        {"a budget below every feather", {0.5f, 1.0f, 0.7f}, 1, 2, {1}},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> shafts;
        const StrandSet strands = downFeathers(c.lengths, shafts);
        CardsSettings settings;
        settings.maxCards = c.maxCards;
        settings.crossCount = c.crossCount;
        std::vector<uint8_t> taken;
        const std::vector<CardMesh::Card> cards = featherCards(strands, settings, &taken);
        ASSERT_EQ(cards.size(), c.kept.size() * static_cast<std::size_t>(c.crossCount)) << c.name;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // Cards of one feather are adjacent, so the division gives the feather's place among
            // those kept. featherIndex counts kept feathers only: in the second case feather 1
            // becomes 0. The shaft comes first in a card's strand list.
            const std::size_t o = i / static_cast<std::size_t>(c.crossCount);
            EXPECT_EQ(cards[i].featherIndex, static_cast<int32_t>(o)) << c.name;
            EXPECT_EQ(cards[i].strandIndices.front(), shafts[c.kept[o]]) << c.name;
        }
        EXPECT_EQ(std::count(taken.begin(), taken.end(), uint8_t{1}),
                  static_cast<std::ptrdiff_t>(strands.strandCount()))
            << "dropped feathers stay taken: " << c.name;
    }
}

TEST(BuildFeatherCards, ShortFeathersAndInvalidStripsMakeNoCard) {
    struct Case {
        float share;
        std::size_t cards;
    };
    // The share is measured against the longest feather, here 1: a share of 0.5 still passes the
    // feather of length 0.5, and 0.6 drops it. A share of 3 keeps the longest feather all the
    // same.
    for (const Case& c :
         {Case{0.0f, 2}, Case{0.5f, 2}, Case{0.6f, 1}, Case{1.0f, 1}, Case{3.0f, 1}}) {
        StrandBuilder builder;
        addVanedFeather(builder, {}, 0.0f, 0.3f, 0.3f, 1.0f);
        addVanedFeather(builder, {2.0f, 0.0f, 0.0f}, 1.0f, 0.3f, 0.3f, 0.5f);
        // A feather of one barb and no shaft: no strip.
        builder.add(line({5.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 0.0f}), {{"featherId", 2.0f}});
        CardsSettings settings;
        settings.featherMinLength = c.share;
        std::vector<uint8_t> taken;
        const StrandSet strands = builder.build();
        EXPECT_EQ(featherCards(strands, settings, &taken).size(), c.cards) << c.share;
        // The lone barb was added last, so its flag is the last one.
        EXPECT_EQ(taken.back(), 1) << "the invalid feather's strand is taken";
    }
}

TEST(BuildFeatherCards, ADownFeatherIsACrossTurnedByEqualStepsOverHalfATurn) {
    struct Case {
        int crossCount;
        int cards;
    };
    // The count is held within 2 to 6. Three cards stand at 0, 60 and 120 degrees; half a turn is
    // enough, as a card turned by 180 degrees lies in its first plane again.
    for (const Case& c : {Case{1, 2}, Case{3, 3}, Case{10, 6}}) {
        std::vector<uint64_t> shafts;
        CardsSettings settings;
        settings.crossCount = c.crossCount;
        const std::vector<CardMesh::Card> cards =
            featherCards(downFeathers({1.0f}, shafts), settings);
        ASSERT_EQ(cards.size(), static_cast<std::size_t>(c.cards)) << c.crossCount;
        for (int j = 0; j < c.cards; ++j) {
            const CardMesh::Card& card = cards[static_cast<std::size_t>(j)];
            // The turned normal is cos(a) x normal + sin(a) x side of the first card, so the two
            // dot products are sine and cosine, and atan2 keeps the sense of the turn.
            const float angle = std::atan2(dot(card.spineNormals[16], cards[0].spineSides[16]),
                                           dot(card.spineNormals[16], cards[0].spineNormals[16]));
            EXPECT_NEAR(angle, static_cast<float>(j) * kPi / static_cast<float>(c.cards), 1e-5f);
            EXPECT_FALSE(card.folded) << "down feathers are flat";
            EXPECT_EQ(card.textureOwner, -1) << "variations 0: every card owns";
            EXPECT_FALSE(card.mirrored);
        }
    }
}

TEST(BuildFeatherCards, ADownFeathersOtherCardsReuseItsFirstCardsTexture) {
    std::vector<uint64_t> shafts;
    CardsSettings settings;
    settings.crossCount = 6;
    settings.variations = 1;
    const std::vector<CardMesh::Card> cards = featherCards(downFeathers({1.0f}, shafts), settings);
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_EQ(cards[0].textureOwner, -1);
    // The alternation starts from the unmirrored owner: cards 1, 3 and 5 are mirrored, 2 and 4 are
    // not.
    for (std::size_t j = 1; j < 6; ++j) {
        EXPECT_EQ(cards[j].textureOwner, 0) << j;
        EXPECT_EQ(cards[j].mirrored, j % 2 == 1) << j;
    }
    settings.mirror = false;
    for (const CardMesh::Card& card : featherCards(downFeathers({1.0f}, shafts), settings))
        EXPECT_FALSE(card.mirrored);
}

TEST(BuildFeatherCards, VanedAndDownFeathersShareTexturesInTheirShareOfVariations) {
    StrandBuilder builder;
    // Lengths only set them apart (their shapes scale with them).
    for (int i = 0; i < 30; ++i)
        addVanedFeather(builder, {2.0f * static_cast<float>(i), 0.0f, 0.0f}, static_cast<float>(i),
                        0.3f, 0.2f, 1.0f + 0.05f * static_cast<float>(i));
    for (int i = 0; i < 10; ++i)
        addDownFeather(builder, {2.0f * static_cast<float>(i), 0.0f, 5.0f},
                       static_cast<float>(30 + i), 1.0f + 0.1f * static_cast<float>(i));
    CardsSettings settings;
    settings.variations = 4;
    const std::vector<CardMesh::Card> cards = featherCards(builder.build(), settings);
    // One card for each vaned feather and, with the default cross count, two for each down
    // feather: 50 in all, the vaned ones first.
    ASSERT_EQ(cards.size(), 30u + 10u * 2u);
    // 30 x 4 / 40 = 3 textures for the vaned feathers, max(1, 10 x 4 / 40) = 1 for the down ones.
    const auto owning = [&](std::size_t from, std::size_t to) {
        return std::count_if(cards.begin() + static_cast<std::ptrdiff_t>(from),
                             cards.begin() + static_cast<std::ptrdiff_t>(to),
                             [](const CardMesh::Card& c) { return c.textureOwner < 0; });
    };
    EXPECT_EQ(owning(0, 30), 3);
    EXPECT_EQ(owning(30, 50), 1);
    // Down cards occupy 30 to 49 and their owner must lie there too, so no texture crosses between
    // the two kinds. The owner must itself have its own texture, so a single lookup reaches it.
    for (std::size_t i = 30; i < 50; ++i) {
        const int32_t owner = cards[i].textureOwner;
        if (owner >= 0) {
            EXPECT_GE(owner, 30) << i;
            EXPECT_LT(owner, 50) << i;
            EXPECT_EQ(cards[static_cast<std::size_t>(owner)].textureOwner, -1) << i;
        }
    }
}

// The second argument is a position in the order of collectFeathers, not a featherId, and must be
// below the number of groups.
FeatherStrip stripOfFeather(const StrandSet& strands, std::size_t feather) {
    std::vector<uint8_t> taken;
    return buildFeatherStrip(strands, collectFeathers(strands, taken)[feather], nullptr);
}

float centreOffset(const CardMesh::Card& card, const FeatherStrip& strip) {
    return dot(card.spinePoints[16] - strip.spine[16], strip.sides[16]);
}

TEST(BuildFeatherCards, MirrorImageFeathersShareOneTextureMirrored) {
    StrandBuilder builder;
    addVanedFeather(builder, {}, 0.0f, 0.3f, 0.2f);
    // With the reaches swapped, this feather's own offset is (0.2 - 0.3) / 2 = -0.05. Mirroring
    // turns the owner's +0.05 into the same value, and the fold then lies at +0.05 from the
    // centre.
    addVanedFeather(builder, {3.0f, 0.0f, 0.0f}, 1.0f, 0.2f, 0.3f);
    const StrandSet strands = builder.build();
    CardsSettings settings;
    settings.variations = 1;
    const std::vector<CardMesh::Card> cards = featherCards(strands, settings);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].textureOwner, -1);
    EXPECT_FALSE(cards[0].mirrored);
    EXPECT_EQ(cards[1].textureOwner, 0);
    EXPECT_TRUE(cards[1].mirrored);
    EXPECT_NEAR(centreOffset(cards[0], stripOfFeather(strands, 0)), 0.05f, 1e-5f);
    EXPECT_NEAR(centreOffset(cards[1], stripOfFeather(strands, 1)), -0.05f, 1e-5f)
        << "the owner's offset negated";
    EXPECT_NEAR(cards[1].foldOffset, 0.05f, 1e-5f);
}

TEST(BuildFeatherCards, NearlySymmetricFeathersAlternateMirrored) {
    StrandBuilder builder;
    for (int i = 0; i < 4; ++i)
        addVanedFeather(builder, {3.0f * static_cast<float>(i), 0.0f, 0.0f}, static_cast<float>(i),
                        0.25f, 0.25f);
    CardsSettings settings;
    settings.variations = 1;
    const std::vector<CardMesh::Card> cards = featherCards(builder.build(), settings);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].textureOwner, -1);
    // With both reaches at 0.25 neither orientation fits better, so the choice alternates by
    // position.
    const std::vector<bool> mirrored{false, true, false, true};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cards[i].mirrored, mirrored[i]) << i;
        EXPECT_EQ(cards[i].textureOwner, i == 0 ? -1 : 0) << i;
    }
}

TEST(BuildFeatherCards, AMemberKeepsItsOwnShapeAndTakesItsOwnersWidthsScaled) {
    StrandBuilder builder;
    addVanedFeather(builder, {}, 0.0f, 0.3f, 0.3f, 1.0f);
    addVanedFeather(builder, {3.0f, 0.0f, 0.0f}, 1.0f, 0.3f, 0.3f, 2.0f);
    addVanedFeather(builder, {6.0f, 0.0f, 0.0f}, 2.0f, 0.3f, 0.3f, 1.1f);
    const StrandSet strands = builder.build();
    CardsSettings settings;
    settings.variations = 1;
    settings.mirror = false;
    const std::vector<CardMesh::Card> cards = featherCards(strands, settings);
    ASSERT_EQ(cards.size(), 3u);
    // 2 ln 1.1 lies nearest the mean of 2 ln 1, 2 ln 2 and 2 ln 1.1.
    EXPECT_EQ(cards[0].textureOwner, 2);
    EXPECT_EQ(cards[1].textureOwner, 2);
    EXPECT_EQ(cards[2].textureOwner, -1);
    const FeatherStrip member = stripOfFeather(strands, 1);
    for (std::size_t k = 0; k < kSpineStations; ++k) {
        // Widths scale by the ratio of lengths, member over owner: 2 / 1.1, about 1.82. Spine and
        // fold slopes come from the member's own strip.
        EXPECT_NEAR(cards[1].spineWidths[k], cards[2].spineWidths[k] * (2.0f / 1.1f), 1e-5f) << k;
        EXPECT_NEAR(cards[1].spinePoints[k].y, member.spine[k].y, 1e-6f) << k;
    }
    EXPECT_EQ(cards[1].spineFoldSlopesPositive, member.foldSlopePositive);
    EXPECT_FALSE(cards[1].mirrored) << "mirror off";
}

TEST(VaneAsymmetry, IsTheShareByWhichThePositiveVaneIsWider) {
    StrandBuilder builder;
    addVanedFeather(builder, {}, 0.0f, 0.3f, 0.1f);
    const FeatherStrip strip = stripOfFeather(builder.build(), 0);
    float positive = 0.0f;
    float negative = 0.0f;
    for (std::size_t k = 0; k < kSpineStations; ++k) {
        positive += strip.extentPositive[k];
        negative += strip.extentNegative[k];
    }
    EXPECT_NEAR(vaneAsymmetry(strip), (positive - negative) / (positive + negative), 1e-6f);
    EXPECT_GT(vaneAsymmetry(strip), 0.3f);
    // A strip without extents has a zero sum to divide by; the result must be 0, not NaN.
    EXPECT_EQ(vaneAsymmetry(FeatherStrip{}), 0.0f);

    const std::vector<float> f = featherFeatures(strip, false, {0.25f, 0.5f, 1.0f});
    const std::vector<float> flipped = featherFeatures(strip, true, {0.25f, 0.5f, 1.0f});
    ASSERT_EQ(f.size(), 23u);
    // Slots 1 to 16 hold eight pairs, and flipping swaps the two values in each. Slot 17 carries
    // twice the asymmetry and changes sign.
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(f[1 + 2 * k], flipped[2 + 2 * k]) << k;
        EXPECT_EQ(f[2 + 2 * k], flipped[1 + 2 * k]) << k;
    }
    EXPECT_FLOAT_EQ(f[17], 2.0f * vaneAsymmetry(strip));
    EXPECT_FLOAT_EQ(flipped[17], -f[17]);
    EXPECT_EQ(f[22], 4.0f);
}

} // namespace
} // namespace velloran
