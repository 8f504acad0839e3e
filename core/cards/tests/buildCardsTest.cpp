/*
 * Exercises buildCards and its helper cutCrossedCompanions on small synthetic grooms, checking
 * which strands end up in which cards and in what order the cards come. A typical test fills a
 * StrandBuilder, keeps the strand indices it is given, builds a StrandSet, runs buildCards with a
 * table of settings and looks the indices up in the cards' strandIndices. The expectations rest on
 * a fixed card order: braid cards first, then clump cards, with feather cards after the hair.
 * Distances for loose strands are measured in root widths of a card built beforehand from the same
 * clump. The last test compares a single-threaded run with a parallel one on a groom that mixes
 * all these kinds of strands.
 */
#include "cards/buildCards.h"

#include "cardFixtures.h"
#include "cards/CardsSettings.h"
#include "cards/detail/cutCrossedCompanions.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velloran {
namespace {

using namespace fixtures;

using Cards = std::vector<CardMesh::Card>;

// A tuft of 12 strands standing at `centre` in clump `id`.
void addClump(StrandBuilder& builder, const Vec3f& centre, float id, int count = 12,
              float height = 1.0f) {
    // The id goes into a float channel, so two calls with the same id put their strands in one
    // clump even when the centres differ.
    addTuft(builder, centre, count, 0.02f, height, {{"clumpId", id}});
}

// One strand standing from `root` in a clump of its own (too small for a card).
uint64_t addLoose(StrandBuilder& builder, const Vec3f& root, float id) {
    // Tests look up the returned index in strandIndices, so strands must keep the order in which
    // they were added when the set is built.
    return builder.add(line(root, root + Vec3f{0.0f, 1.0f, 0.0f}), {{"clumpId", id}});
}

// Round tufts standing off the scalp would make crosses; these tests want one card per clump.
CardsSettings ribbons() {
    // Only the cross style is overridden. Expectations such as 9 rows per card or a lone strand
    // being too few for a card rest on the CardsSettings defaults, so changing a default can move
    // them.
    CardsSettings settings;
    settings.crossStyle = CrossStyle::single;
    return settings;
}

// Searches linearly, so the answer does not depend on the indices being sorted.
bool holds(const CardMesh::Card& card, uint64_t strand) {
    return std::find(card.strandIndices.begin(), card.strandIndices.end(), strand) !=
           card.strandIndices.end();
}

// Counts cards, not occurrences: a strand shared by the three cards of a cross gives 3, while a
// repeated index within one card still counts once.
std::size_t cardsHolding(const Cards& cards, uint64_t strand) {
    return static_cast<std::size_t>(std::count_if(
        cards.begin(), cards.end(), [&](const CardMesh::Card& c) { return holds(c, strand); }));
}

std::size_t flyawayCount(const Cards& cards) {
    return static_cast<std::size_t>(std::count_if(
        cards.begin(), cards.end(), [](const CardMesh::Card& c) { return c.flyaway; }));
}

// Covers the two degenerate inputs: no strands must give an empty result, and a scalp with no
// triangles must give the same cards as a null scalp pointer.
TEST(BuildCards, EmptyStrandsGiveNoCardsAndAScalpWithoutTrianglesIsNone) {
    EXPECT_TRUE(buildCards(StrandSet{}, nullptr, CardsSettings{}).empty());
    StrandBuilder builder;
    addClump(builder, {}, 0.0f);
    const StrandSet strands = builder.build();
    const ScalpMesh empty;
    expectSameCards(buildCards(strands, &empty, CardsSettings{}),
                    buildCards(strands, nullptr, CardsSettings{}));
}

TEST(BuildCards, ClumpsBelowMinStrandsLeaveTheirStrandsLoose) {
    StrandBuilder builder;
    addClump(builder, {}, 0.0f);
    // Taken before the second tuft is added, so this is the index of its first strand, and small +
    // 1 is its other one.
    const uint64_t small = builder.count();
    addTuft(builder, {1.0f, 0.0f, 0.0f}, 2, 0.002f, 1.0f, {{"clumpId", 1.0f}});
    const StrandSet strands = builder.build();
    struct Case {
        const char* name;
        int minStrands;
        int flyawayCards;
        std::size_t hairCards;
        std::size_t flyaways;
    };
    // With minStrands 3 the 2-strand clump gets no hair card, and its strands stay loose unless
    // flyaway cards are allowed. At 20 even the 12-strand clump fails, and without a hair card no
    // flyaway card is expected although 4 are allowed.
    const Case cases[] = {
        {"the small clump's strands are in no card", 3, 0, 1, 0},
        {"they make a flyaway card", 3, 4, 1, 1},
        {"minStrands 0 acts as 1", 0, 0, 2, 0},
        {"no hair card: no flyaway card either", 20, 4, 0, 0},
    };
    for (const Case& c : cases) {
        CardsSettings settings = ribbons();
        settings.minStrands = c.minStrands;
        settings.flyawayCards = c.flyawayCards;
        const Cards cards = buildCards(strands, nullptr, settings);
        EXPECT_EQ(cards.size() - flyawayCount(cards), c.hairCards) << c.name;
        EXPECT_EQ(flyawayCount(cards), c.flyaways) << c.name;
        // The large clump accounts for the first card, so a total above 1 means the small clump's
        // strands got a card too: 1 + 1 as a flyaway or 2 + 0 as a second hair card. Totals of 1
        // or 0 leave them in none.
        const std::size_t holding = c.hairCards + c.flyaways > 1 ? 1 : 0;
        EXPECT_EQ(cardsHolding(cards, small), holding) << c.name;
        EXPECT_EQ(cardsHolding(cards, small + 1), holding) << c.name;
        for (const CardMesh::Card& card : cards)
            EXPECT_EQ(card.colorSamples.size(), 8u) << c.name;
    }
}

TEST(BuildCards, WithoutClumpsTheStrandsGroupByRootWithinTheBudget) {
    StrandBuilder builder;
    // Lays out 90 tufts of 4 strands on a 10 by 9 grid with 0.2 spacing. No clumpId is given, so
    // grouping has only the strands themselves to go by.
    for (int i = 0; i < 90; ++i)
        addTuft(builder,
                {0.2f * static_cast<float>(i % 10), 0.0f, 0.2f * static_cast<float>(i / 10)}, 4,
                0.01f, 0.5f);
    const StrandSet strands = builder.build();
    struct Case {
        int maxCards;
        int cardsPerClump;
        std::size_t groups;
    };
    // The third number is the upper bound on groups. A budget of 40 cards at 2 cards per clump
    // leaves room for 40 / 2 = 20 groups; maxCards 0 sets no card limit, so the card count is not
    // checked there.
    for (const Case& c : {Case{0, 1, 60}, Case{40, 2, 20}}) {
        CardsSettings settings;
        settings.maxCards = c.maxCards;
        settings.cardsPerClump = c.cardsPerClump;
        settings.crossStyle = CrossStyle::single;
        const Cards cards = buildCards(strands, nullptr, settings);
        std::set<int32_t> groups;
        for (const CardMesh::Card& card : cards)
            groups.insert(card.group);
        // The number of groups is only held to a range, 10 to 20 for the budget of 40, so the
        // grouping may merge or drop some without failing. The lower bound catches a collapse into
        // very few groups.
        EXPECT_LE(groups.size(), c.groups) << c.maxCards;
        EXPECT_GE(groups.size(), c.groups / 2) << c.maxCards;
        // Groups made from roots must carry a real index; -1 is what cards outside any group hold,
        // such as braid cards.
        EXPECT_EQ(groups.count(-1), 0u);
        if (c.maxCards > 0) {
            EXPECT_LE(cards.size(), static_cast<std::size_t>(c.maxCards));
        }
    }
}

detail::HairCards
cardsOfSets(const std::vector<std::vector<std::pair<int32_t, std::size_t>>>& sets) {
    // Per set its cards' braid and strand count.
    detail::HairCards hair;
    // Runs on across all sets, so no two cards share a strand and a card's first strand identifies
    // it after the cut. The sets below start their cards at 0 2, 3 7 10, 13 14 and 15.
    uint64_t next = 0;
    for (const auto& set : sets) {
        for (std::size_t k = 0; k < set.size(); ++k) {
            CardMesh::Card card;
            card.braid = set[k].first;
            for (std::size_t s = 0; s < set[k].second; ++s)
                card.strandIndices.push_back(next++);
            CardOrigin origin;
            // The origin must agree with the card pushed beside it: cards and origins are parallel
            // arrays, and indexInSet 0 marks the first card of a set, the one a cut may not
            // remove.
            origin.set = hair.sets;
            origin.indexInSet = static_cast<int32_t>(k);
            origin.setSize = static_cast<int32_t>(set.size());
            hair.cards.push_back(card);
            hair.origins.push_back(origin);
        }
        ++hair.sets;
    }
    return hair;
}

TEST(CutCrossedCompanions, DropsCompanionsOfNoBraidAndFewStrandsFirst) {
    // Cards 0 1: a braid set; 2 3 4 a cross (3 and 4 tie on strands); 5 6 a cross of 1 strand
    // each; 7 a single card.
    const std::vector<std::vector<std::pair<int32_t, std::size_t>>> sets{
        {{5, 2}, {5, 1}}, {{-1, 4}, {-1, 3}, {-1, 3}}, {{-1, 1}, {-1, 1}}, {{-1, 9}}};
    struct Case {
        int budget;
        std::vector<uint64_t> firstStrands; // of the kept cards, in order
    };
    // Budget 0 means no limit. From 8 cards down, 14 goes first with 1 strand, then 7 and 10,
    // where the earlier card loses the tie. The braid's companion 2 goes last though it also has
    // just 1 strand. Four first cards then remain, so a budget of 1 still leaves 4.
    const Case cases[] = {
        {0, {0, 2, 3, 7, 10, 13, 14, 15}},
        {8, {0, 2, 3, 7, 10, 13, 14, 15}},
        {7, {0, 2, 3, 7, 10, 13, 15}},
        {6, {0, 2, 3, 10, 13, 15}},
        {5, {0, 2, 3, 13, 15}},
        {4, {0, 3, 13, 15}},
        {1, {0, 3, 13, 15}},
    };
    for (const Case& c : cases) {
        detail::HairCards hair = cardsOfSets(sets);
        detail::cutCrossedCompanions(hair, c.budget);
        std::vector<uint64_t> first;
        for (const CardMesh::Card& card : hair.cards)
            first.push_back(card.strandIndices.front());
        EXPECT_EQ(first, c.firstStrands) << c.budget;
        // Checked with ASSERT because the loop below indexes both arrays with one counter.
        ASSERT_EQ(hair.origins.size(), hair.cards.size());
        // Set 0 is the only braid set, so this fails if cards were removed without removing the
        // same entries from the origins.
        for (std::size_t i = 0; i < hair.cards.size(); ++i)
            EXPECT_EQ(hair.cards[i].braid, hair.origins[i].set == 0 ? 5 : -1) << c.budget;
    }
}

// A clump of 12 strands at the origin, and what the card builder made of it alone.
struct OneCard {
    StrandBuilder builder;
    Vec3f root;
    float width = 0.0f;

    // Builds the clump once to measure its card, then keeps the builder open so a test can add
    // strands placed relative to root and width. The clump holds strands 0 to 11, so the first
    // added strand is 12. Pass the settings the test will use, since the measured card depends on
    // them.
    explicit OneCard(const CardsSettings& settings) {
        addClump(builder, {}, 0.0f);
        const Cards alone = buildCards(builder.build(), nullptr, settings);
        EXPECT_FALSE(alone.empty());
        root = alone[0].spinePoints.front();
        width = alone[0].spineWidths.front();
    }
};

TEST(BuildCards, ALooseStrandJoinsTheCardWhoseRootIsNearEnough) {
    struct Case {
        const char* name;
        float reach; // from the card's root, in root widths
        int flyawayCards;
        std::size_t holding;
        std::size_t flyaways;
    };
    // At 0.5 widths the strand joins the card even when flyaway cards are allowed, so joining wins
    // over starting a flyaway card. At 1.5 widths it cannot join and is held only if a flyaway
    // card may be made.
    const Case cases[] = {
        {"within the root width: joins", 0.5f, 0, 1, 0},
        {"the same with flyaway cards allowed", 0.5f, 3, 1, 0},
        {"within 3 widths but beyond both: stays loose", 1.5f, 0, 0, 0},
        {"then it can fly away", 1.5f, 3, 1, 1},
    };
    for (const Case& c : cases) {
        CardsSettings settings = ribbons();
        settings.flyawayCards = c.flyawayCards;
        OneCard one(settings);
        const uint64_t loose =
            addLoose(one.builder, one.root + Vec3f{c.reach * one.width, 0.0f, 0.0f}, 1.0f);
        const Cards cards = buildCards(one.builder.build(), nullptr, settings);
        EXPECT_EQ(cardsHolding(cards, loose), c.holding) << c.name;
        EXPECT_EQ(flyawayCount(cards), c.flyaways) << c.name;
        // Tells the two ways of being held apart: cards[0] is the hair card and must hold the
        // strand only when it joined. In the last case the holding card is the flyaway one, behind
        // it.
        EXPECT_EQ(holds(cards[0], loose), c.holding == 1 && c.flyaways == 0) << c.name;
    }
}

TEST(BuildCards, AJoinedStrandJoinsEveryCardOfACross) {
    CardsSettings settings;
    settings.crossStyle = CrossStyle::cross;
    settings.crossCount = 3;
    OneCard one(settings);
    // Placed half a root width from the first card's root. The cards of a cross stand for the same
    // hair, so the strand must be added to all three, not just to the nearest.
    const uint64_t loose =
        addLoose(one.builder, one.root + Vec3f{0.5f * one.width, 0.0f, 0.0f}, 1.0f);
    const Cards cards = buildCards(one.builder.build(), nullptr, settings);
    ASSERT_EQ(cards.size(), 3u);
    for (const CardMesh::Card& card : cards) {
        EXPECT_TRUE(holds(card, loose));
        // Joining must keep the index list in ascending order.
        EXPECT_TRUE(std::is_sorted(card.strandIndices.begin(), card.strandIndices.end()));
    }
}

TEST(BuildCards, ASubGroupTooSmallForACardJoinsEveryCardOfTheNearestSet) {
    StrandBuilder builder;
    addClump(builder, {}, 0.0f);
    // Two strands leaning off the tuft: split off as a sub-group of their own, near enough to
    // stay in the cards they join.
    const uint64_t leaning = builder.count();
    // Both strands carry the tuft's clumpId, so only the split requested by cardsPerClump 2 can
    // separate them. Their lean of 0.0875 over a height of 1 sets them apart without taking them
    // out of the cards' reach.
    for (int i = 0; i < 2; ++i) {
        const Vec3f root{0.0f, 0.0f, 0.005f * static_cast<float>(i)};
        builder.add(line(root, root + Vec3f{0.0875f, 1.0f, 0.0f}), {{"clumpId", 0.0f}});
    }
    CardsSettings settings;
    settings.crossStyle = CrossStyle::cross;
    settings.crossCount = 3;
    settings.cardsPerClump = 2;
    const Cards cards = buildCards(builder.build(), nullptr, settings);
    // Three cards mean one cross: the two-strand sub-group made no set of its own. Each card then
    // lists 12 + 2 = 14 strands.
    ASSERT_EQ(cards.size(), 3u);
    for (const CardMesh::Card& card : cards) {
        EXPECT_EQ(card.strandIndices.size(), 14u);
        EXPECT_TRUE(holds(card, leaning));
        EXPECT_TRUE(holds(card, leaning + 1));
    }
}

TEST(BuildCards, AStrandTheStripBuilderLeftOutNeverJoinsACard) {
    // The same number serves as setting and as expected count: with 0 the stray is in no card,
    // with 1 it is in exactly one, the flyaway card. Its root lies among the tuft's, so a test by
    // root distance alone would put it back in the card that left it out.
    for (int flyawayCards : {0, 1}) {
        StrandBuilder builder;
        addClump(builder, {}, 0.0f);
        // Starts among the others and runs far off sideways.
        const uint64_t stray =
            builder.add(line({0.0f, 0.0f, 0.0f}, {3.0f, 0.5f, 0.0f}), {{"clumpId", 0.0f}});
        CardsSettings settings = ribbons();
        settings.flyawayCards = flyawayCards;
        const Cards cards = buildCards(builder.build(), nullptr, settings);
        ASSERT_FALSE(cards.empty());
        EXPECT_FALSE(holds(cards[0], stray)) << flyawayCards;
        EXPECT_EQ(cardsHolding(cards, stray), static_cast<std::size_t>(flyawayCards));
    }
}

// Pins down how lists are formed: loose strands are taken in index order, and reach is measured
// from the first strand of a list, not from its latest member. Strand c is 0.4 w from b but 0.7 w
// from a, so it starts a list of its own.
TEST(BuildCards, FlyawayCardsTakeTheLooseStrandsNearTheirFirst) {
    OneCard one(ribbons());
    const float w = one.width;
    const Vec3f far{5.0f, 0.0f, 0.0f};
    // First strand of a list, one within half a root width, one beyond it.
    const uint64_t a = addLoose(one.builder, far, 1.0f);
    const uint64_t b = addLoose(one.builder, far + Vec3f{0.3f * w, 0.0f, 0.0f}, 2.0f);
    const uint64_t c = addLoose(one.builder, far + Vec3f{0.7f * w, 0.0f, 0.0f}, 3.0f);
    // Beside the card: one that could join it, within half a width of one that cannot.
    const uint64_t d = addLoose(one.builder, one.root + Vec3f{0.0f, 0.0f, 1.4f * w}, 4.0f);
    const uint64_t e = addLoose(one.builder, one.root + Vec3f{0.0f, 0.0f, 0.95f * w}, 5.0f);
    const StrandSet strands = one.builder.build();
    struct Case {
        int flyawayCards;
        std::vector<std::vector<uint64_t>> lists;
    };
    // The limit is an upper bound: 5 allowed cards still give only 3 lists, because no strands are
    // left to start another.
    for (const Case& t :
         {Case{1, {{a, b}}}, Case{2, {{a, b}, {c}}}, Case{5, {{a, b}, {c}, {d, e}}}}) {
        CardsSettings settings = ribbons();
        settings.flyawayCards = t.flyawayCards;
        const Cards cards = buildCards(strands, nullptr, settings);
        std::vector<std::vector<uint64_t>> lists;
        for (const CardMesh::Card& card : cards)
            if (card.flyaway)
                lists.push_back(card.strandIndices);
        EXPECT_EQ(lists, t.lists) << t.flyawayCards;
        // Flyaway lists are filled before joining is settled. With 1 or 2 cards allowed d never
        // starts a list and e joins the hair card; with 5 d's list claims e, which must then be
        // missing from cards[0].
        EXPECT_EQ(holds(cards[0], e), t.lists.size() < 3) << "e joins unless d's card takes it";
        EXPECT_EQ(cardsHolding(cards, c), t.lists.size() >= 2 ? 1u : 0u);
    }
}

TEST(BuildCards, BraidsBecomeCardSetsOfTheirOwn) {
    struct Case {
        const char* name;
        int braidStrands;
        float braidFlat; // below 0: no channel
        bool braids;
        std::size_t braidCards;
    };
    // The braid gets two crossed cards although ribbons() asks for single cards, so crossStyle
    // does not govern braids. A flat mean must exceed 0.5 to reduce it to one card. With too few
    // strands, or braids off, the strands fall back to clump 1.
    const Case cases[] = {
        {"crossed", 8, 0.2f, true, 2},
        {"a mean of exactly 0.5 is still crossed", 8, 0.5f, true, 2},
        {"above 0.5 lies flat: one card", 8, 0.6f, true, 1},
        {"no braidFlat channel: crossed", 8, -1.0f, true, 2},
        {"below minStrands: carded with its clump", 2, 0.0f, true, 0},
        {"braids off", 8, 0.0f, false, 0},
    };
    for (const Case& c : cases) {
        StrandBuilder builder;
        // Gives the tufts, which name no braidId, the value -1, so only the strands added with 7
        // form a braid.
        builder.fill("braidId", -1.0f);
        addClump(builder, {}, 0.0f);
        const uint64_t first = builder.count();
        for (int i = 0; i < c.braidStrands; ++i) {
            const Vec3f root{2.0f + 0.01f * static_cast<float>(i), 0.0f, 0.0f};
            builder.add(line(root, root + Vec3f{0.0f, 1.0f, 0.0f}),
                        {{"clumpId", 1.0f}, {"braidId", 7.0f}});
        }
        // Shares clumpId 1 with the braid strands, so the clump is large enough to take them in
        // when they are not carded as a braid.
        addClump(builder, {2.0f, 0.0f, 0.0f}, 1.0f);
        if (c.braidFlat >= 0.0f)
            builder.fill("braidFlat", c.braidFlat);
        CardsSettings settings = ribbons();
        settings.braids = c.braids;
        const Cards cards = buildCards(builder.build(), nullptr, settings);
        const auto braidCards = static_cast<std::size_t>(
            std::count_if(cards.begin(), cards.end(),
                          [](const CardMesh::Card& card) { return card.braid == 7; }));
        EXPECT_EQ(braidCards, c.braidCards) << c.name;
        for (const CardMesh::Card& card : cards)
            EXPECT_TRUE(card.braid == 7 || card.braid == -1) << c.name;
        // The braid comes first; its strands sit in a card of their own or with their clump.
        EXPECT_EQ(holds(cards[0], first), c.braidCards > 0) << c.name;
        EXPECT_GE(cardsHolding(cards, first), 1u) << c.name;
    }
}

TEST(BuildCards, ABraidCardRebuiltWithAJoinedStrandStaysABraidCard) {
    StrandBuilder builder;
    addTuft(builder, {}, 8, 0.02f, 1.0f, {{"clumpId", 0.0f}, {"braidId", 3.0f}});
    // The loose strand added later has another clump and braidId -1. The rebuilt cards must
    // therefore keep the braid number of their set rather than take it from the strands they now
    // hold.
    const CardsSettings settings = ribbons();
    const Cards alone = buildCards(builder.build(), nullptr, settings);
    ASSERT_EQ(alone.size(), 2u) << "a crossed braid";
    const Vec3f near =
        alone[0].spinePoints.front() + Vec3f{0.3f * alone[0].spineWidths.front(), 0.0f, 0.0f};
    // Added after the first build, so the braid's strands keep their indices and the root and
    // width measured above still fit the second build.
    const uint64_t loose = builder.add(line(near, near + Vec3f{0.0f, 1.0f, 0.0f}),
                                       {{"clumpId", 1.0f}, {"braidId", -1.0f}});
    const Cards cards = buildCards(builder.build(), nullptr, settings);
    ASSERT_EQ(cards.size(), 2u);
    for (const CardMesh::Card& card : cards) {
        EXPECT_TRUE(holds(card, loose));
        EXPECT_EQ(card.braid, 3);
        // Braid cards belong to no layer or group, and a rebuild must keep both at -1.
        EXPECT_EQ(card.layer, -1);
        EXPECT_EQ(card.group, -1);
    }
}

TEST(BuildCards, OverTheBudgetEveryBraidKeepsItsFirstCard) {
    StrandBuilder builder;
    for (int b = 0; b < 3; ++b)
        addTuft(builder, {2.0f * static_cast<float>(b), 0.0f, 0.0f}, 6, 0.02f, 1.0f,
                {{"clumpId", static_cast<float>(b)}, {"braidId", static_cast<float>(b)}});
    CardsSettings settings;
    // Lower than the number of braids on purpose: the cut can remove companions but must stop at
    // one card per braid, so 3 cards are returned for a budget of 2.
    settings.maxCards = 2;
    const Cards cards = buildCards(builder.build(), nullptr, settings);
    ASSERT_EQ(cards.size(), 3u) << "a set's first card is never cut";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(cards[i].braid, static_cast<int32_t>(i));
}

TEST(BuildCards, SegmentsFollowTheCardsLengths) {
    StrandBuilder builder;
    addClump(builder, {}, 0.0f, 12, 1.0f);
    addClump(builder, {2.0f, 0.0f, 0.0f}, 1.0f, 12, 0.5f);
    addClump(builder, {4.0f, 0.0f, 0.0f}, 2.0f, 12, 0.7f);
    const StrandSet strands = builder.build();
    struct Case {
        bool byLength;
        int minSegments;
        std::vector<int32_t> rows;
    };
    // 8 x 0.7 = 5.6 rounds to 6 segments.
    const Case cases[] = {
        {false, 2, {9, 9, 9}}, {true, 2, {9, 5, 7}}, {true, 6, {9, 7, 7}}, {true, 20, {9, 9, 9}}};
    for (const Case& c : cases) {
        CardsSettings settings = ribbons();
        settings.segmentsByLength = c.byLength;
        settings.minSegments = c.minSegments;
        const Cards cards = buildCards(strands, nullptr, settings);
        ASSERT_EQ(cards.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(cards[i].rows, c.rows[i]) << c.minSegments;
            // The row count and the stored row points must change together, or readers that step
            // through rows would run out of points.
            EXPECT_EQ(cards[i].rowPoints.size(), static_cast<std::size_t>(c.rows[i]));
        }
    }
}

// Two hair clumps and, beside them, two down feathers of lengths 1 and 0.8.
StrandSet hairAndFeathers(float featherId = 0.0f) {
    StrandBuilder builder;
    // Sets -1 for strands that name no id, which keeps the hair out of the feathers and the
    // feathers out of the clumps.
    builder.fill("featherId", -1.0f).fill("clumpId", -1.0f);
    addClump(builder, {}, 0.0f);
    addClump(builder, {1.0f, 0.0f, 0.0f}, 1.0f);
    addDownFeather(builder, {3.0f, 0.0f, 0.0f}, featherId, 1.0f);
    addDownFeather(builder, {5.0f, 0.0f, 0.0f}, featherId + 1.0f, 0.8f);
    return builder.build();
}

TEST(BuildCards, FeatherModesChooseWhichStrandsAreCarded) {
    struct Case {
        FeatherMode mode;
        std::size_t hairCards;
        std::size_t featherCards;
    };
    // A feather makes two cards here, so two feathers give 4. With off, the feather strands get no
    // cards at all instead of being carded as hair.
    const Case cases[] = {
        {FeatherMode::automatic, 2, 4}, {FeatherMode::perFeather, 0, 4}, {FeatherMode::off, 2, 0}};
    const StrandSet strands = hairAndFeathers();
    for (const Case& c : cases) {
        CardsSettings settings = ribbons();
        settings.featherMode = c.mode;
        const Cards cards = buildCards(strands, nullptr, settings);
        ASSERT_EQ(cards.size(), c.hairCards + c.featherCards) << static_cast<int>(c.mode);
        // Also fixes the order: the first hairCards entries must have no featherIndex and the rest
        // must have one.
        for (std::size_t i = 0; i < cards.size(); ++i)
            EXPECT_EQ(cards[i].featherIndex >= 0, i >= c.hairCards) << static_cast<int>(c.mode);
    }
    CardsSettings perVane = ribbons();
    perVane.featherMode = FeatherMode::perVane;
    for (const CardMesh::Card& card : buildCards(strands, nullptr, perVane))
        EXPECT_EQ(card.featherIndex, -1);
    // Feather ids that are all negative mean no feathers at all.
    const StrandSet none = hairAndFeathers(-5.0f);
    expectSameCards(buildCards(none, nullptr, ribbons()), buildCards(none, nullptr, perVane));
}

// A negative textureOwner means the card has its own texture; otherwise it is an index into the
// whole returned list. Owners of feather cards must therefore be offset by the number of hair
// cards in front of them.
TEST(BuildCards, FeatherCardsComeLastWithTheirOwnersShiftedAndTheRestOfTheBudget) {
    CardsSettings settings = ribbons();
    settings.variations = 1;
    const Cards cards = buildCards(hairAndFeathers(), nullptr, settings);
    ASSERT_EQ(cards.size(), 6u);
    // The hair cards share one texture; each feather's second card shows its first card's.
    EXPECT_EQ(std::count_if(cards.begin(), cards.begin() + 2,
                            [](const CardMesh::Card& c) { return c.textureOwner < 0; }),
              1);
    // Two hair cards come first, so the first feather has cards 2 and 3, and card 3 must point at
    // 2 rather than at 0.
    EXPECT_EQ(cards[2].textureOwner, -1);
    EXPECT_EQ(cards[3].textureOwner, 2);
    // The second feather may own its texture or borrow one. If card 4 borrows, card 5 must name
    // the same owner, so that an owner index leads straight to a card with its own texture.
    EXPECT_EQ(cards[5].textureOwner, cards[4].textureOwner < 0 ? 4 : cards[4].textureOwner);

    // One card allowed: the longer feather stays whole and the hair still gets one card.
    settings.maxCards = 1;
    const Cards tight = buildCards(hairAndFeathers(), nullptr, settings);
    ASSERT_EQ(tight.size(), 3u);
    EXPECT_EQ(tight[0].featherIndex, -1);
    EXPECT_EQ(tight[1].featherIndex, 0);
    EXPECT_EQ(tight[2].featherIndex, 0);
}

// Clumps of two sizes with braids, loose strands and feathers on a scalp: every phase runs in
// parallel.
StrandSet busyGroom() {
    StrandBuilder builder;
    builder.fill("featherId", -1.0f).fill("braidId", -1.0f);
    for (int i = 0; i < 60; ++i) {
        const Vec3f centre{0.15f * static_cast<float>(i % 8), 0.0f,
                           0.15f * static_cast<float>(i / 8)};
        // Tufts have 8 to 12 strands, and every eleventh is a braid with id 0.5 * i, so tuft 11
        // gets 5.5 and ids need not be whole numbers.
        addTuft(builder, centre, 8 + i % 5, 0.02f + 0.002f * static_cast<float>(i % 3), 0.6f,
                {{"clumpId", static_cast<float>(i)}, {"braidId", i % 11 == 0 ? 0.5f * i : -1.0f}});
        // Ids from 100 up cannot meet the tufts' 0 to 59, so these strands remain single-strand
        // clumps.
        addLoose(builder, centre + Vec3f{0.06f, 0.0f, 0.04f * static_cast<float>(i % 4)},
                 100.0f + i);
    }
    for (int f = 0; f < 6; ++f) {
        // Alternates the two feather kinds, three of each, so both are built in the same run.
        if (f % 2 == 0)
            addVanedFeather(builder, {-1.0f, 0.0f, 0.3f * f}, static_cast<float>(f), 0.2f, 0.1f,
                            0.4f + 0.05f * f);
        else
            addDownFeather(builder, {-1.0f, 0.0f, 0.3f * f}, static_cast<float>(f), 0.3f);
    }
    return builder.build();
}

TEST(ConcurrentBuildCards, OneThreadAndAllGiveTheSameCards) {
    const StrandSet strands = busyGroom();
    const auto scalp = fixtures::planeScalp(3.0f);
    // With a budget every cut runs; without one there is room for flyaway cards.
    for (int maxCards : {150, 0}) {
        SCOPED_TRACE(maxCards);
        CardsSettings settings;
        settings.cardsPerClump = 2;
        settings.layers = 2;
        settings.maxCards = maxCards;
        settings.variations = 8;
        settings.flyawayCards = 10;
        settings.segmentsByLength = true;
        // The thread count is global state. The serial run must finish before it is set back to 0,
        // which selects all threads and is also what later tests find.
        setThreadCount(1);
        const Cards serial = buildCards(strands, scalp.get(), settings);
        setThreadCount(0);
        const Cards parallel = buildCards(strands, scalp.get(), settings);
        // Guards against a hollow pass: two nearly empty results would also be equal. The flyaway
        // check below likewise confirms that the two budgets take different paths.
        ASSERT_GT(serial.size(), 60u);
        EXPECT_EQ(flyawayCount(serial) > 0, maxCards == 0);
        expectSameCards(parallel, serial);
    }
}

} // namespace
} // namespace velloran
