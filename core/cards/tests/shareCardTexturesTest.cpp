/*
 * Checks which cards end up borrowing another card's texture, and the feature vectors that
 * describe how alike two cards look. The sharing cases build cards that differ in length, run them
 * through shareCardTextures and compare the owner and mirror flag left on each card. The feature
 * tests then pin the vector slot by slot: log length, log width, a grid of strand cells and a mean
 * colour. The last test computes the vectors for many cards at once, where a card may bring its
 * own strand set or fall back to the one passed in.
 */
#include "cards/shareCardTextures.h"

#include "cardFixtures.h"
#include "cards/cardShadingTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using namespace fixtures;

// A card along +y of the given length, 0.2 wide, holding one strand along its spine.
CardMesh::Card cardOfLength(float length, uint64_t strand) {
    // The five-segment card is 0.2 wide whatever the length asked for, so cards from this helper
    // differ in length alone and their log width feature is equal.
    CardMesh::Card card = fixtures::straightCard(5, 0.2f);
    for (Vec3f& p : card.spinePoints)
        p = p * length;
    // The row points have to follow the scaled spine, or the card would describe two different
    // lengths.
    card.rowPoints = card.spinePoints;
    card.strandIndices = {strand};
    return card;
}

// One strand per card, along its spine.
struct Fixture {
    std::vector<CardMesh::Card> cards;
    StrandSet strands;
};

// Card i holds strand i, because the builder's count is read before the strand is added. With
// lengths {1, 8} the first card gets index 0 and the second index 1, both valid in the set built
// at the end.
Fixture cardsOfLengths(const std::vector<float>& lengths) {
    Fixture f;
    StrandBuilder builder;
    for (float l : lengths) {
        f.cards.push_back(cardOfLength(l, builder.count()));
        builder.add(line({}, {0.0f, l, 0.0f}));
    }
    f.strands = builder.build();
    return f;
}

// An owner of -1 means the card keeps a texture of its own; any other value is the index of the
// card whose texture it uses. Both lists run parallel to the cards.
struct Sharing {
    std::vector<int32_t> owners;
    std::vector<bool> mirrored;
};

// The fixture is taken by value, so the stale owners written below land on a copy.
Sharing share(Fixture f, int variations, bool mirror) {
    // Owners from an earlier call must not survive.
    for (CardMesh::Card& card : f.cards) {
        // Neither value is what an unshared card should end with, so the cases that share nothing
        // also prove that the call resets both fields instead of returning early with them
        // untouched.
        card.textureOwner = 3;
        card.mirrored = true;
    }
    shareCardTextures(f.cards, &f.strands, variations, mirror);
    Sharing s;
    for (const CardMesh::Card& card : f.cards) {
        s.owners.push_back(card.textureOwner);
        s.mirrored.push_back(card.mirrored);
    }
    return s;
}

// Sharing only happens when the variations are at least one and fewer than the cards; otherwise
// each card stays its own owner. An owner is never mirrored, and the cards borrowing from it
// alternate in index order starting with a mirrored one: with owner 2 of four cards, 0 is
// mirrored, 1 is not and 3 is again.
TEST(ShareCardTextures, AlikeCardsShareTheTextureOfTheOneNearestTheirMean) {
    struct Case {
        const char* name;
        std::vector<float> lengths;
        int variations;
        bool mirror;
        std::vector<int32_t> owners;
        std::vector<bool> mirrored;
    };
    // 2 ln L of 1, 1.5, 2, 4 is 0, 0.81, 1.39, 2.77 around a mean of 1.24: the third is nearest.
    const std::vector<float> four{1.0f, 1.5f, 2.0f, 4.0f};
    const Case cases[] = {
        {"as many variations as cards",
         four,
         4,
         true,
         {-1, -1, -1, -1},
         {false, false, false, false}},
        {"more variations", four, 9, true, {-1, -1, -1, -1}, {false, false, false, false}},
        {"no variations", four, 0, true, {-1, -1, -1, -1}, {false, false, false, false}},
        {"negative variations", four, -2, true, {-1, -1, -1, -1}, {false, false, false, false}},
        {"one texture, alternately mirrored",
         four,
         1,
         true,
         {2, 2, -1, 2},
         {true, false, false, true}},
        {"mirror off", four, 1, false, {2, 2, -1, 2}, {false, false, false, false}},
        // Two clusters {1, 1.1, 1.2} and {8, 9, 8.5}, each owned by the card nearest its mean;
        // every cluster counts its own mirrors.
        {"two textures",
         {1.0f, 8.0f, 1.1f, 9.0f, 8.5f, 1.2f},
         2,
         true,
         {2, 4, -1, 4, -1, 2},
         {true, true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const Sharing s = share(cardsOfLengths(c.lengths), c.variations, c.mirror);
        EXPECT_EQ(s.owners, c.owners) << c.name;
        EXPECT_EQ(s.mirrored, c.mirrored) << c.name;
    }
}

// The vector holds 2 ln length in slot 0, 2 ln width in slot 1, six rows of four cells from slot 2
// and the colour from slot 26. A cell's slot is 2 + 4 x row + column, so row 5, column 3 is slot
// 25, just before the colour.
TEST(CardTextureFeatures, MeasureLengthWidthStrandCellsAndColour) {
    StrandBuilder builder;
    // Along the spine (cells of column 2), and one strand wholly beside the card.
    builder.add(line({}, {0.0f, 1.0f, 0.0f}),
                {{"colorR", 1.0f}, {"colorG", 1.0f}, {"colorB", 1.0f}});
    builder.add(line({1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}));
    const StrandSet strands = builder.build();
    CardMesh::Card card = fixtures::straightCard(5, 0.2f);
    card.strandIndices = {0, 1};
    const StrandShading shading(strands, {0.0f, 0.0f, 0.0f});
    const std::vector<float> f = cardTextureFeatures(card, strands, shading);
    ASSERT_EQ(f.size(), kCardTextureFeatures);
    EXPECT_NEAR(f[0], 0.0f, 1e-6f) << "length 1";
    EXPECT_NEAR(f[1], 2.0f * std::log(0.2f), 1e-5f);
    // Twelve points of the first strand, two per row; the second strand lies outside.
    const float share = 3.0f * std::sqrt(24.0f) / 6.0f;
    // The spine is the middle of the card, on the border between columns 1 and 2, and a point on
    // that border counts for column 2. Each row holds 2 of the 12 points, a sixth, which gives 3 x
    // sqrt(24) / 6 = 2.45 in its cell.
    for (std::size_t row = 0; row < 6; ++row)
        for (std::size_t column = 0; column < 4; ++column)
            EXPECT_NEAR(f[2 + 4 * row + column], column == 2 ? share : 0.0f, 1e-5f)
                << row << " " << column;
    // The colour slots are four times the mean strand colour, here the sum of two times 4 / 2. The
    // strand beside the card adds nothing to the cells but still counts in this mean.
    const Vec3f color = (shading.strandColors[0] + shading.strandColors[1]) * 2.0f;
    EXPECT_TRUE(vec3Near({f[26], f[27], f[28]}, color, 1e-6f));

    // Degenerate sizes are floored.
    CardMesh::Card dot = card;
    for (Vec3f& p : dot.spinePoints)
        p = Vec3f{};
    // With the spine collapsed to one point the length is 0, and this width is below the floor
    // too. Both are raised to 1e-6 before the logarithm, which would otherwise be minus infinity
    // for the length.
    dot.widthOverride = 1e-9f;
    const std::vector<float> tiny = cardTextureFeatures(dot, strands, shading);
    EXPECT_FLOAT_EQ(tiny[0], 2.0f * std::log(1e-6f));
    EXPECT_FLOAT_EQ(tiny[1], 2.0f * std::log(1e-6f));
}

// Only every stride-th strand enters the colour mean, starting from the first. The 100 strand case
// reads 50 of them, the 95 strand case all 95 and the 200 strand case 50.
TEST(CardTextureFeatures, LargeCardsSampleEveryStrideThStrand) {
    struct Case {
        int strands;
        int stride;
    };
    for (const Case& c : {Case{100, 2}, Case{95, 1}, Case{200, 4}}) {
        StrandBuilder builder;
        for (int s = 0; s < c.strands; ++s) {
            // One strand in four is coloured, placed so that the stride changes the mean. Of 100
            // strands a quarter are coloured, but a stride of 2 meets them in half of its samples,
            // and a stride of 4 meets none.
            const float r = s % 4 == 2 ? 1.0f : 0.0f;
            builder.add(line({}, {0.0f, 1.0f, 0.0f}),
                        {{"colorR", r}, {"colorG", r}, {"colorB", 0.0f}});
        }
        const StrandSet strands = builder.build();
        CardMesh::Card card = fixtures::straightCard(5, 0.2f);
        card.strandIndices = fixtures::allStrands(strands);
        const StrandShading shading(strands, {0.0f, 0.0f, 0.0f});
        Vec3f sum;
        int sampled = 0;
        for (int s = 0; s < c.strands; s += c.stride, ++sampled)
            sum += shading.strandColors[static_cast<std::size_t>(s)];
        const std::vector<float> f = cardTextureFeatures(card, strands, shading);
        EXPECT_TRUE(
            vec3Near({f[26], f[27], f[28]}, sum * (4.0f / static_cast<float>(sampled)), 1e-5f))
            << c.strands;
    }
}

// Every third card carries its own red set and the others have none, so they read the plain set
// passed in. A card that picked up a neighbour's set would show the wrong colour in slot 26.
TEST(CardTextureFeatures, InParallelEachCardReadsItsOwnSetOrTheGivenOne) {
    StrandBuilder colored;
    colored.add(line({}, {0.0f, 1.0f, 0.0f}),
                {{"colorR", 1.0f}, {"colorG", 0.0f}, {"colorB", 0.0f}});
    const auto own = std::make_shared<const StrandSet>(colored.build());
    const StrandSet plain = fixtures::oneStrand();
    std::vector<CardMesh::Card> cards(600, fixtures::straightCard(5, 0.2f));
    for (std::size_t i = 0; i < cards.size(); ++i) {
        cards[i].strandIndices = {0};
        if (i % 3 == 0)
            cards[i].strands = own;
    }
    const CardShadingTable table = cardShadingTable(cards, &plain, {0.0f, 0.0f, 0.0f});
    // The output has one slot per card before the call, so each card's result has a fixed place.
    std::vector<std::vector<float>> features(cards.size());
    cardTextureFeaturesInParallel(cards, &plain, table, features);
    const float red = 4.0f * table.find(own.get()).strandColors[0].x;
    // A red of zero would make the two kinds of card indistinguishable and the comparison below
    // pass for nothing.
    ASSERT_GT(red, 0.0f);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        ASSERT_EQ(features[i].size(), kCardTextureFeatures) << i;
        EXPECT_FLOAT_EQ(features[i][26], i % 3 == 0 ? red : 0.0f) << "a set without colours: " << i;
    }

    // Without any strand source: zeros of the full length.
    std::vector<std::vector<float>> none(2);
    // Card 1 has no set of its own, since 1 is not a multiple of 3, and the shared set is null
    // here, so there are no strands to measure.
    cardTextureFeaturesInParallel(std::vector<CardMesh::Card>(2, cards[1]), nullptr,
                                  cardShadingTable({}, nullptr, {}), none);
    EXPECT_EQ(none[1], std::vector<float>(kCardTextureFeatures, 0.0f));
}

} // namespace
} // namespace velloran
