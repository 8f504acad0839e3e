/*
 * Checks how a group of strands becomes one or more card strips along a spine of 33 stations:
 * which strands are left out, how the cards are turned, crossed and widened, and how they sit on
 * the scalp. The helper strips passes all strands of a set as one group. Angles are measured
 * against the frames of the same group's spine, so the expected values do not depend on how those
 * frames happen to lie. The last tests reuse scratch memory and run groups in parallel, to show
 * that a result depends on its own inputs alone.
 */
#include "cards/buildCardStrips.h"

#include "cardFixtures.h"
#include "cards/CardOrigin.h"
#include "cards/CardStripScratch.h"
#include "cards/CardsSettings.h"
#include "cards/StrandSample.h"
#include "cards/strandGroupSpine.h"
#include "strands/Polyline.h"
#include "strands/mathConstants.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace velloran {
namespace {

using fixtures::allStrands;
using Cards = std::vector<CardMesh::Card>;

// Strands lying along +z whose offsets from the axis run along (cos a, sin a, 0), a turning by
// `degreesPerStation` for each 1/32 of the length; 9 strands of 33 points.
StrandSet turningRibbon(float startDegrees, float degreesPerStation) {
    StrandSet set;
    // Strand s lies 0.01 * s from the axis, so the middle one is the axis itself and the ribbon is
    // 0.08 wide.
    for (int s = -4; s <= 4; ++s) {
        std::vector<Vec3f> points;
        for (int j = 0; j <= 32; ++j) {
            const float a =
                (startDegrees + degreesPerStation * static_cast<float>(j)) * kPi / 180.0f;
            const float r = 0.01f * static_cast<float>(s);
            points.push_back(
                {r * std::cos(a), 0.5f + r * std::sin(a), static_cast<float>(j) / 32.0f});
        }
        set.addStrand(set.strandCount(), points, std::vector<float>(points.size(), 0.002f), {});
    }
    return set;
}

// Leaving out the reject list changes the result: outliers then stay in the card, except for
// flyaway requests, which drop them anyway.
Cards strips(const StrandSet& strands, const CardsSettings& settings, const CardOrigin& origin = {},
             const ScalpMesh* scalp = nullptr, std::vector<uint64_t>* rejects = nullptr) {
    return buildCardStrips(strands, allStrands(strands), scalp, settings, origin, rejects);
}

// The angle (radians) about the tangent from the frame's normal to the card's normal.
float turnFromFrame(const CardMesh::Card& card, const StrandFrame& frame, std::size_t i) {
    // The two arguments are the normal's parts along the frame's binormal and normal. The result
    // has a sign and lies within half a turn, so larger turns would wrap around.
    return std::atan2(dot(card.spineNormals[i], frame.binormal),
                      dot(card.spineNormals[i], frame.normal));
}

TEST(BuildCardStrips, OneStrandFollowsItsStrandExtendedByOnePercent) {
    const StrandSet strand = fixtures::oneStrand();
    CardsSettings settings;
    const Cards cards = strips(strand, settings);
    ASSERT_EQ(cards.size(), 1u);
    const CardMesh::Card& card = cards[0];
    ASSERT_EQ(card.spinePoints.size(), 33u);
    // The strand is 1 long and the spine 1.01, cut into 32 equal steps.
    for (std::size_t i = 0; i < 33; ++i)
        EXPECT_TRUE(vec3Near(card.spinePoints[i],
                             {0.0f, 1.01f * static_cast<float>(i) / 32.0f, 0.0f}, 1e-5f))
            << i;
    // The margin is taken off both sides. What remains for a lone strand must still be four strand
    // widths of 0.004.
    for (float w : card.spineWidths)
        EXPECT_GE(w * (1.0f - 2.0f * settings.margin), 4.0f * 0.004f - 1e-7f);
    EXPECT_EQ(card.widthOverride, card.spineWidths[0]);
    EXPECT_EQ(card.strandIndices, std::vector<uint64_t>{0});
    // Rows are counted apart from stations: the default settings give 9 rows for the 33 stations.
    EXPECT_EQ(card.rows, 9);
    EXPECT_EQ(card.rowPoints.size(), 9u);
    EXPECT_EQ(card.group, -1);
    EXPECT_TRUE(card.rootPoints.empty()) << "no scalp";
    EXPECT_TRUE(card.spineVolumeNormals.empty()) << "no scalp";
}

TEST(BuildCardStrips, EmptyGroupMakesNoCardsAndRejectsNothing) {
    const StrandSet clump = fixtures::flatClump();
    // The 7 is there beforehand to show that the call neither clears the list nor adds to it.
    std::vector<uint64_t> rejects{7};
    EXPECT_TRUE(
        buildCardStrips(clump, {}, nullptr, CardsSettings{}, CardOrigin{}, &rejects).empty());
    EXPECT_EQ(rejects, std::vector<uint64_t>{7});
}

TEST(BuildCardStrips, FitsTheTwistToTheWayTheStrandsLieAcross) {
    // The strands spread along (cos 30, sin 30, 0); the frame's side is -x.
    const StrandSet ribbon = turningRibbon(30.0f, 0.0f);
    const Vec3f spread{std::cos(kPi / 6.0f), std::sin(kPi / 6.0f), 0.0f};
    // These frames carry no twist, which makes them the zero for the angles checked below.
    const std::vector<StrandFrame> frames =
        spineFrames(strandGroupSpine(ribbon, allStrands(ribbon)), nullptr);
    CardsSettings settings;

    settings.fitTwist = 1.0f;
    const Cards fitted = strips(ribbon, settings);
    ASSERT_EQ(fitted.size(), 1u);
    // The absolute value is taken because a side may point either way along the spread; both cover
    // the strands equally well.
    for (std::size_t i = 0; i < 33; ++i)
        EXPECT_GT(std::fabs(dot(fitted[0].spineSides[i], spread)), 0.999f) << i;

    // A fit above 1 acts as 1.
    settings.fitTwist = 2.0f;
    expectSameCards(strips(ribbon, settings), fitted);

    settings.fitTwist = 0.5f;
    // The strands lie 30 degrees off the frame, so half the fit turns the card by 15 degrees, or
    // pi / 12.
    EXPECT_NEAR(turnFromFrame(strips(ribbon, settings)[0], frames[16], 16), kPi / 12.0f, 0.01f);

    // With the fit off, the twist setting is all that turns the card.
    settings.fitTwist = 0.0f;
    settings.twist = 90.0f;
    const Cards twisted = strips(ribbon, settings);
    for (std::size_t i = 0; i < 33; ++i) {
        // The twist grows evenly from 0 at the root to the full 90 degrees at the tip: 0.03125 is
        // 1 / 32 of the length per station, and the last factor turns degrees into radians.
        const float theta = static_cast<float>(i) * 0.03125f * 90.0f * 0.017453292f;
        EXPECT_TRUE(vec3Near(
            twisted[0].spineNormals[i],
            frames[i].normal * std::cos(theta) + frames[i].binormal * std::sin(theta), 1e-6f))
            << i;
    }
}

TEST(BuildCardStrips, FollowsATurningPlaneUpToTheSlopeLimit) {
    struct Case {
        float degreesPerStation;
        float expectedTurn; // degrees from station 0 to 32
        float tolerance;
    };
    // At 2 degrees per station the card follows the whole turn, 32 * 2 = 64 degrees. At 5 the
    // strands turn by 160, but the card stops at 100, which is 3.125 degrees per station. The
    // limit holds for both directions.
    const Case cases[] = {{2.0f, 64.0f, 3.0f}, {5.0f, 100.0f, 0.01f}, {-5.0f, -100.0f, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degreesPerStation);
        const StrandSet ribbon = turningRibbon(0.0f, c.degreesPerStation);
        const std::vector<StrandFrame> frames =
            spineFrames(strandGroupSpine(ribbon, allStrands(ribbon)), nullptr);
        const Cards cards = strips(ribbon, CardsSettings{});
        ASSERT_EQ(cards.size(), 1u);
        // Taking the difference of both ends removes the angle the card starts with, so only the
        // turn along the length is compared.
        const float turn =
            turnFromFrame(cards[0], frames[32], 32) - turnFromFrame(cards[0], frames[0], 0);
        EXPECT_NEAR(turn * 180.0f / kPi, c.expectedTurn, c.tolerance);
    }
}

TEST(BuildCardStrips, CrossesAndSetsTurnTheirCards) {
    // The ribbon lies 30 degrees off the frame, so a fitted twist would show as an error in the
    // angles below.
    const StrandSet ribbon = turningRibbon(30.0f, 0.0f);
    const std::vector<StrandFrame> frames =
        spineFrames(strandGroupSpine(ribbon, allStrands(ribbon)), nullptr);
    struct Case {
        const char* name;
        CrossStyle style;
        int32_t crossCount;
        CardOrigin origin;
        std::vector<float> degrees; // each card's turn from the frame
    };
    // Cards of a set are spread like crossed ones, 180 / 3 = 60 degrees apart, so index 2 stands
    // at 120.
    CardOrigin setCard;
    setCard.setSize = 3;
    setCard.indexInSet = 2;
    // A braid takes its number of cards from the origin instead of the settings, and a count of 0
    // acts as 1.
    CardOrigin flatBraid;
    flatBraid.braid = 4;
    flatBraid.crossCount = 1;
    CardOrigin braidWithoutCount = flatBraid;
    braidWithoutCount.crossCount = 0;
    CardOrigin crossedBraid = flatBraid;
    crossedBraid.crossCount = 3;
    CardOrigin flyaway;
    flyaway.flyaway = true;
    // Crossed cards stand 180 / n degrees apart, with n held to 2 through 6: a count of 9 gives
    // six cards 30 degrees apart, and a count of 1 gives two at 0 and 90.
    const Case cases[] = {
        {"cross of 9 acts as 6", CrossStyle::cross, 9, {}, {0, 30, 60, 90, 120, 150}},
        {"cross of 1 acts as 2", CrossStyle::cross, 1, {}, {0, 90}},
        {"card 2 of a set of 3", CrossStyle::single, 2, setCard, {120}},
        {"flat braid", CrossStyle::cross, 4, flatBraid, {0}},
        {"braid without a count", CrossStyle::cross, 4, braidWithoutCount, {0}},
        {"braid of 3", CrossStyle::single, 4, crossedBraid, {0, 60, 120}},
        {"flyaway", CrossStyle::cross, 4, flyaway, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardsSettings settings;
        settings.crossStyle = c.style;
        settings.crossCount = c.crossCount;
        const Cards cards = strips(ribbon, settings, c.origin);
        // An empty list stands for the flyaway case, where only the number of cards is checked:
        // one, although the settings ask for a cross of 4.
        if (c.degrees.empty()) {
            EXPECT_EQ(cards.size(), 1u);
            continue;
        }
        ASSERT_EQ(cards.size(), c.degrees.size());
        for (std::size_t k = 0; k < cards.size(); ++k)
            for (std::size_t i : {0u, 16u, 32u})
                EXPECT_NEAR(turnFromFrame(cards[k], frames[i], i) * 180.0f / kPi, c.degrees[k],
                            1e-3f)
                    << "card " << k << " station " << i << ": no fitted twist";
        EXPECT_EQ(cards[0].braid, c.origin.braid);
    }
}

TEST(BuildCardStrips, AutoCrossesRoundTuftsStandingOffTheScalp) {
    const auto scalp = fixtures::planeScalp();
    CardsSettings settings;
    // The style is left at its default, which decides by shape and direction. The count applies
    // only once it decides to cross.
    settings.crossCount = 3;
    EXPECT_EQ(strips(fixtures::flatClump(), settings, {}, scalp.get()).size(), 1u);
    EXPECT_EQ(strips(fixtures::roundTuft(), settings, {}, scalp.get()).size(), 3u);
    EXPECT_EQ(strips(fixtures::roundTuft(), settings).size(), 3u) << "up is +y without a scalp";
    // A cross needs two cards, so a count of 1 acts as 2 here as well.
    settings.crossCount = 1;
    EXPECT_EQ(strips(fixtures::roundTuft(), settings).size(), 2u);

    // The same tuft lying along the scalp is one ribbon.
    StrandSet lying;
    for (const Vec3f& root :
         {Vec3f{0, 0.03f, 0}, Vec3f{0, -0.03f, 0}, Vec3f{0.03f, 0, 0}, Vec3f{-0.03f, 0, 0},
          Vec3f{0.02f, 0.02f, 0}, Vec3f{-0.02f, -0.02f, 0}})
        fixtures::addStraightStrand(lying, root + Vec3f{0, 0.1f, 0}, root + Vec3f{0, 0.1f, 1},
                                    0.004f);
    settings.crossCount = 3;
    EXPECT_EQ(strips(lying, settings).size(), 1u);
}

TEST(BuildCardStrips, RejectsOutliersOnlyWhenEnoughStrandsRemain) {
    StrandSet strands = fixtures::flatClump();
    // This strand gets index 20, after the clump's 0 to 19, and lies far to the side.
    fixtures::addStraightStrand(strands, {0.6f, 0.012f, 0.0f}, {0.6f, 0.012f, 1.0f}, 0.004f);
    const std::vector<uint64_t> clump = allStrands(fixtures::flatClump());
    struct Case {
        int32_t minStrands;
        std::vector<uint64_t> rejected;
        std::size_t cardStrands;
    };
    // Without the outlier 20 strands remain. That is enough for a minStrands of 20 but not for 21,
    // where the outlier stays in the card.
    const Case cases[] = {{3, {20}, 20}, {20, {20}, 20}, {21, {}, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minStrands);
        CardsSettings settings;
        settings.minStrands = c.minStrands;
        std::vector<uint64_t> rejects;
        const Cards cards = strips(strands, settings, {}, nullptr, &rejects);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(rejects, c.rejected);
        EXPECT_EQ(cards[0].strandIndices.size(), c.cardStrands);
        if (c.rejected.empty())
            continue;
        // Outliers are removed once: the card is the rest's own card.
        expectSameCards(cards, buildCardStrips(strands, clump, nullptr, settings, {}, nullptr));
    }
    // Without a reject list, or below 4 strands, nothing is removed.
    EXPECT_EQ(strips(strands, CardsSettings{})[0].strandIndices.size(), 21u);
    std::vector<uint64_t> rejects;
    // Indices 0 and 19 belong to the clump and 20 is the outlier. With three strands it is kept
    // even though a reject list is given.
    const Cards three =
        buildCardStrips(strands, {0, 19, 20}, nullptr, CardsSettings{}, {}, &rejects);
    EXPECT_EQ(three[0].strandIndices.size(), 3u);
    EXPECT_TRUE(rejects.empty());
}

TEST(BuildCardStrips, RemovesOutliersOnlyOnce) {
    // The far strand's broad widths raise the threshold that keeps the middle strand; once the
    // far strand is gone the threshold would drop below the middle strand, but nothing more is
    // removed.
    StrandSet strands = fixtures::flatClump();
    // The middle strand at x = 0.15 gets index 20, and the far one at x = 2 with its width of 0.9
    // gets index 21.
    fixtures::addStraightStrand(strands, {0.15f, 0.012f, 0.0f}, {0.15f, 0.012f, 1.0f}, 0.004f);
    fixtures::addStraightStrand(strands, {2.0f, 0.012f, 0.0f}, {2.0f, 0.012f, 1.0f}, 0.9f);
    std::vector<uint64_t> rejects;
    const Cards cards = strips(strands, CardsSettings{}, {}, nullptr, &rejects);
    EXPECT_EQ(rejects, std::vector<uint64_t>{21});
    EXPECT_EQ(cards[0].strandIndices.size(), 21u);
    std::vector<uint64_t> again;
    // Only the reject list matters here. The second call starts from the strands the first one
    // kept, so the far strand no longer raises the threshold.
    buildCardStrips(strands, cards[0].strandIndices, nullptr, CardsSettings{}, {}, &again);
    EXPECT_EQ(again, std::vector<uint64_t>{20}) << "a second call would remove the middle one";
}

TEST(BuildCardStrips, FlyawayRequestsPeelTheFarthestStrandUntilAllLieClose) {
    StrandSet strands;
    // The strays at 0.3 and 0.1 are numbers 1 and 3, placed among the others, so the kept strands
    // are not simply the first ones. Farthest first means 1, then 3.
    for (float x : {0.0f, 0.3f, 0.002f, 0.1f, 0.004f, 0.006f})
        fixtures::addStraightStrand(strands, {x, 0.0f, 0.0f}, {x, 0.0f, 1.0f}, 0.002f);
    CardOrigin origin;
    origin.flyaway = true;
    // Cards with this flag are ruffled unless they are flyaways. Setting it lets the check of the
    // spine below show that the ruffle is left out.
    origin.multi = true;
    std::vector<uint64_t> rejects;
    const Cards cards = strips(strands, CardsSettings{}, origin, nullptr, &rejects);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(rejects, (std::vector<uint64_t>{1, 3}));
    const std::vector<uint64_t>& kept = cards[0].strandIndices;
    EXPECT_EQ(kept, (std::vector<uint64_t>{0, 2, 4, 5}));
    EXPECT_TRUE(cards[0].flyaway);

    // Every kept strand lies within the flyaway threshold of the final spine.
    const std::vector<Vec3f> spine = strandGroupSpine(strands, kept);
    const float l = polylineLength(spine.data(), spine.size());
    const std::vector<StrandSample> samples = strandSamples(strands, kept, spine, 16);
    std::vector<float> reaches(kept.size(), 0.0f);
    // The samples lie strand after strand, 16 for each, so sample i belongs to strand i / 16. The
    // reach of a strand is its largest distance from the spine.
    for (std::size_t i = 0; i < samples.size(); ++i)
        reaches[i / 16] = std::max(reaches[i / 16], length(samples[i].offset));
    std::vector<float> sorted = reaches;
    std::sort(sorted.begin(), sorted.end());
    const float w = 0.002f;
    // The threshold grows with the median reach and is capped by the length. Here the cap is about
    // 0.12, while 2.5 times a reach of a few thousandths plus 0.006 stays far below it, so the
    // median decides.
    const float threshold =
        std::min(2.5f * sorted[sorted.size() / 2] + 3.0f * w, std::max(3.0f * w, 0.12f * l));
    for (float r : reaches)
        EXPECT_LE(r, threshold);
    EXPECT_EQ(cards[0].spinePoints, spine) << "a flyaway card is not ruffled";

    // Without a reject list the strands are still peeled.
    EXPECT_EQ(strips(strands, CardsSettings{}, origin)[0].strandIndices, kept);
}

TEST(BuildCardStrips, RuffleTurnsAndShiftsAlternateCards) {
    const StrandSet clump = fixtures::flatClump();
    const std::vector<Vec3f> spine = strandGroupSpine(clump, allStrands(clump));
    const std::vector<StrandFrame> frames = spineFrames(spine, nullptr);
    CardsSettings settings;
    // With the fit off, the ruffle is all that can turn the card away from its frame.
    settings.fitTwist = 0.0f;
    settings.ruffle = 0.5f;
    struct Case {
        int32_t ordinal;
        bool multi;
        float turn;  // radians
        float shift; // sign of the move along the card's normal
    };
    // At a ruffle of 0.5, card 1 turns by 0.13 radians one way and moves against its normal, and
    // card 2 does the opposite. A card that is not one of several stays in place.
    const Case cases[] = {{1, true, -0.13f, -1.0f}, {2, true, 0.13f, 1.0f}, {1, false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ordinal);
        CardOrigin origin;
        origin.ordinal = c.ordinal;
        origin.multi = c.multi;
        const Cards cards = strips(clump, settings, origin);
        ASSERT_EQ(cards.size(), 1u);
        const CardMesh::Card& card = cards[0];
        for (std::size_t i : {0u, 16u, 32u}) {
            EXPECT_NEAR(turnFromFrame(card, frames[i], i), c.turn, 1e-5f);
            // The move is measured along the card's own normal, after the turn. Only its direction
            // and a least size are checked.
            const float moved = dot(card.spinePoints[i] - spine[i], card.spineNormals[i]);
            // An unruffled card must keep the spine exactly, hence the comparison without a
            // tolerance.
            if (c.shift == 0.0f)
                EXPECT_EQ(card.spinePoints[i], spine[i]);
            else
                EXPECT_GT(moved * c.shift, 1e-4f);
        }
    }
}

TEST(BuildCardStrips, SettingsOutOfRangeActAsTheirLimits) {
    const StrandSet clump = fixtures::flatClump();
    using Change = std::function<void(CardsSettings&)>;
    // Each case pairs a value out of range with the limit it acts as. Whole cards are compared, so
    // a value that was limited in one place but read as given in another would show.
    struct Case {
        const char* name;
        Change given;
        Change limit;
    };
    const Case cases[] = {
        {"margin 0.6", [](CardsSettings& s) { s.margin = 0.6f; },
         [](CardsSettings& s) { s.margin = 0.45f; }},
        {"negative margin", [](CardsSettings& s) { s.margin = -0.1f; },
         [](CardsSettings& s) { s.margin = 0.0f; }},
        {"40 width segments", [](CardsSettings& s) { s.widthSegments = 40; },
         [](CardsSettings& s) { s.widthSegments = 16; }},
        {"no width segments", [](CardsSettings& s) { s.widthSegments = 0; },
         [](CardsSettings& s) { s.widthSegments = 1; }},
        {"curvature 3", [](CardsSettings& s) { s.curvature = 3.0f; },
         [](CardsSettings& s) { s.curvature = 1.0f; }},
        {"no segments", [](CardsSettings& s) { s.segments = -2; },
         [](CardsSettings& s) { s.segments = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardsSettings given;
        CardsSettings limit;
        c.given(given);
        c.limit(limit);
        expectSameCards(strips(clump, given), strips(clump, limit));
    }
    CardsSettings settings;
    settings.widthSegments = 40;
    settings.curvature = 3.0f;
    const Cards cards = strips(clump, settings);
    // The card stores the limited values, so later steps that read them from the card need no
    // check of their own.
    EXPECT_EQ(cards[0].widthSegments, 16);
    EXPECT_EQ(cards[0].curvature, 1.0f);

    // Margin 0.45: the strands cover a tenth of the card, margin 0 all of it.
    settings = {};
    settings.margin = 0.0f;
    const float covered = strips(clump, settings)[0].spineWidths[16];
    // A margin m leaves 1 - 2m of the card for the strands. The 0.6 acts as 0.45, which leaves 0.1
    // and makes the card ten times as wide as without a margin; taken as given it would leave less
    // than nothing.
    settings.margin = 0.6f;
    EXPECT_NEAR(strips(clump, settings)[0].spineWidths[16], covered * 10.0f, covered * 1e-4f);
}

TEST(BuildCardStrips, WidthCoversTheSpreadOfNineStrandsInTen) {
    // The flat clump's strands lie k / 190 from its median strand (k = 0, 1, 1, .. 9, 9, 10):
    // from 10 strands on the card covers 9 / 190 each side, below that the farthest strand.
    const StrandSet clump = fixtures::flatClump();
    const float j = 0.004f;
    struct Case {
        std::vector<uint64_t> group;
        float spread;
        float least;
    };
    // For all 20 strands the expected width is (2 * 9 / 190 + 2 * 0.004) / 0.8, about 0.128. For
    // the pair the spread gives 2 / 190 + 0.008 = 0.0185, just above its least width of 0.016.
    const Case cases[] = {
        {allStrands(clump), 9.0f / 190.0f, 2.0f * j},
        {{0, 1, 2, 3, 4}, 2.0f / 190.0f, 2.0f * j},
        {{7, 8}, 1.0f / 190.0f, 4.0f * j}, // the median of two is the larger
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group.size());
        const CardsSettings settings;
        const Cards cards = buildCardStrips(clump, c.group, nullptr, settings, {}, nullptr);
        // One strand width is added on each side of the spread, as the distances are those of the
        // strands' centres. The 0.8 is what the default margin leaves of the card.
        const float expected = std::max(2.0f * c.spread + 2.0f * j, c.least) / 0.8f;
        for (std::size_t i = 0; i < 33; ++i)
            EXPECT_NEAR(cards[0].spineWidths[i], expected, 1e-6f) << i;
    }
}

TEST(BuildCardStrips, WidthProfileNeverGoesBelowTheLeastWidth) {
    CardsSettings settings;
    // The profile falls in a straight line from 1 at the root to -1 at the tip and reaches 0 at
    // station 16. From there on it is zero or negative, and minWidth alone sets the width.
    settings.widthProfile.keys = {{0.0f, 1.0f}, {1.0f, -1.0f}};
    settings.widthProfile.linear = true;
    settings.minWidth = 0.003f;
    const Cards cards = strips(fixtures::flatClump(), settings);
    const std::vector<float>& widths = cards[0].spineWidths;
    for (std::size_t i = 16; i < 33; ++i)
        EXPECT_EQ(widths[i], 0.003f) << i;
    EXPECT_GT(widths[0], 0.1f);
    // The override repeats the first station's width with the profile already applied.
    EXPECT_EQ(cards[0].widthOverride, widths[0]);
}

TEST(BuildCardStrips, ScalpGivesShellClearanceVolumeNormalsAndSeatedRoots) {
    const StrandSet clump = fixtures::flatClump();
    const auto scalp = fixtures::planeScalp();
    const CardsSettings settings;
    const Cards without = strips(clump, settings);
    const ScalpMesh noTriangles;
    // A scalp without triangles has no surface to measure from and must act like no scalp at all.
    expectSameCards(strips(clump, settings, {}, &noTriangles), without);
    const Cards with = strips(clump, settings, {}, scalp.get());
    ASSERT_EQ(with.size(), 1u);
    // With a scalp there is one volume normal per station and one per row.
    EXPECT_EQ(with[0].spineVolumeNormals.size(), 33u);
    EXPECT_EQ(with[0].rowVolumeNormals.size(), 9u);
    ASSERT_EQ(with[0].rootPoints.size(), 2u);
    for (const Vec3f& p : with[0].rootPoints)
        EXPECT_NEAR(p.y, 0.004f, 1e-6f) << "seated a strand width above the scalp";
    for (const Vec3f& n : with[0].spineVolumeNormals)
        EXPECT_NEAR(length(n), 1.0f, 1e-5f);
    // The strands lie 0.012 above the scalp, beyond 1 % of the length: no clearance push.
    for (std::size_t i = 0; i < 33; ++i)
        EXPECT_TRUE(vec3Near(with[0].spinePoints[i], without[0].spinePoints[i], 1e-6f)) << i;

    CardsSettings flat = settings;
    // Turning the setting off leaves the list empty even though a scalp is given.
    flat.volumeNormals = false;
    EXPECT_TRUE(strips(clump, flat, {}, scalp.get())[0].spineVolumeNormals.empty());
}

TEST(BuildCardStrips, SingleCardsMoveOntoTheOuterShellOfTheirStrands) {
    // Strands at three heights over the scalp: the card rises from the median (0.02) to the
    // height three quarters of the strands lie below (0.03). Crossed cards stay.
    StrandSet strands;
    // The whole-number division i / 3 gives eight places across, and the remainder gives three
    // heights at each of them, so a strand's height does not depend on its place.
    for (int i = 0; i < 24; ++i) {
        const float x = -0.1f + 0.2f * static_cast<float>(i / 3) / 7.0f;
        const float y = 0.01f * static_cast<float>(1 + i % 3);
        fixtures::addStraightStrand(strands, {x, y, 0.0f}, {x, y, 1.0f}, 0.004f);
    }
    const auto scalp = fixtures::planeScalp();
    CardsSettings settings;
    // The move onto the shell has to work without volume normals too.
    settings.volumeNormals = false;
    settings.crossStyle = CrossStyle::single;
    const Cards single = strips(strands, settings, {}, scalp.get());
    settings.crossStyle = CrossStyle::cross;
    const Cards crossed = strips(strands, settings, {}, scalp.get());
    for (std::size_t i : {0u, 16u, 32u}) {
        // Two thirds of the strands lie at 0.02 or lower, so the mark of three quarters falls into
        // the top layer at 0.03.
        EXPECT_NEAR(single[0].spinePoints[i].y, 0.03f, 1e-5f) << i;
        EXPECT_NEAR(crossed[0].spinePoints[i].y, 0.02f, 1e-5f) << i;
    }
}

TEST(BuildCardStrips, PushesASpineThroughTheScalpOutNearTheScalpOnly) {
    // Strands that start 0.005 below the scalp and rise away from it.
    StrandSet strands;
    for (int i = 0; i < 10; ++i) {
        const float x = -0.05f + 0.01f * static_cast<float>(i);
        fixtures::addStraightStrand(strands, {x, -0.005f, 0.0f}, {x, 0.6f, 1.0f}, 0.004f);
    }
    const auto scalp = fixtures::planeScalp();
    CardsSettings settings;
    settings.volumeNormals = false;
    // The card built without a scalp gives the spine before the push, against which the pushed one
    // is compared station by station.
    const Cards free = strips(strands, settings);
    const Cards pushed = strips(strands, settings, {}, scalp.get());
    const std::vector<Vec3f>& before = free[0].spinePoints;
    const std::vector<Vec3f>& after = pushed[0].spinePoints;
    // The clearance is 1 % of the spine's length, here about 0.012, while the root station starts
    // below the scalp.
    const float clearance = 0.01f * polylineLength(before.data(), before.size());
    EXPECT_NEAR(after[0].y, clearance, 1e-5f) << "the root station keeps its own push";
    // Station 1 must be clear of the scalp by itself. Only then does its move show that the push
    // at the root is spread to its neighbours.
    ASSERT_GT(before[1].y, clearance);
    EXPECT_GT(after[1].y - before[1].y, 0.2f * clearance) << "high enough, but pushed along";
    std::size_t untouched = 0;
    for (std::size_t i = 0; i < 33; ++i)
        if (before[i].y > 4.0f * clearance) {
            EXPECT_TRUE(vec3Near(after[i], before[i], 1e-6f)) << i;
            ++untouched;
        }
    // The count makes sure that the loop above compared most of the spine and did not skip it.
    EXPECT_GT(untouched, 25u);
}

TEST(BuildCardStrips, NotANumberPointsDoNotBreakTheCards) {
    StrandSet strands = fixtures::flatClump();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // This strand gets index 20 and has a finite root but a tip that is not a number.
    fixtures::addStraightStrand(strands, {0.0f, 0.012f, 0.0f}, {nan, 0.012f, 1.0f}, 0.004f);
    const std::vector<uint64_t> finite = allStrands(fixtures::flatClump());
    const auto scalp = fixtures::planeScalp();
    // The cast gives both items of the list the same type, without which the loop would not
    // compile.
    for (const ScalpMesh* surface : {static_cast<const ScalpMesh*>(nullptr), scalp.get()}) {
        SCOPED_TRACE(surface != nullptr ? "scalp" : "no scalp");
        std::vector<uint64_t> rejects;
        const Cards cards = strips(strands, CardsSettings{}, {}, surface, &rejects);
        EXPECT_EQ(rejects, std::vector<uint64_t>{20});
        // Rejecting the strand has to leave no trace: the card must equal one built without it.
        expectSameCards(cards,
                        buildCardStrips(strands, finite, surface, CardsSettings{}, {}, nullptr));
        // Without a reject list the strand stays in the group, so only the number of cards is
        // checked.
        EXPECT_EQ(strips(strands, CardsSettings{}, {}, surface).size(), 1u);
        CardOrigin flyaway;
        flyaway.flyaway = true;
        EXPECT_EQ(strips(strands, CardsSettings{}, flyaway, surface).size(), 1u);
    }
}

TEST(BuildCardStrips, ScratchReuseGivesTheSameCards) {
    const StrandSet tuft = fixtures::roundTuft();
    const StrandSet clump = fixtures::flatClump();
    const auto scalp = fixtures::planeScalp();
    CardStripScratch scratch;
    std::vector<uint64_t> rejects;
    const CardsSettings settings;
    const Cards first =
        buildCardStrips(tuft, allStrands(tuft), scalp.get(), settings, {}, &rejects, scratch);
    // The other group leaves its own data in the scratch. If any of it were read again, the tuft's
    // second result would differ from its first.
    buildCardStrips(clump, allStrands(clump), scalp.get(), settings, {}, &rejects, scratch);
    expectSameCards(
        buildCardStrips(tuft, allStrands(tuft), scalp.get(), settings, {}, &rejects, scratch),
        first);
}

// Groups of many shapes and sizes over one strand set, with a scalp.
struct GroupsFixture {
    StrandSet strands;
    std::vector<std::vector<uint64_t>> groups;
    std::vector<CardOrigin> origins;
    std::shared_ptr<const ScalpMesh> scalp = fixtures::planeScalp();

    // Everything follows from g and s by fixed formulas, so each run checks the same 48 groups.
    GroupsFixture() {
        for (int g = 0; g < 48; ++g) {
            std::vector<uint64_t> group;
            const float cx = 0.1f * static_cast<float>(g % 8) - 0.4f;
            const float cz = 0.1f * static_cast<float>(g / 8) - 0.3f;
            // The counts take every value from 1 to 23, so lone strands and groups below 4 strands
            // are covered too.
            const int count = 1 + (g * 7) % 23;
            for (int s = 0; s < count; ++s) {
                const float a = 2.4f * static_cast<float>(s);
                // The strands spiral outward and fill a disc about evenly. Every fifth one (s % 5
                // == 4) gets twice the radius, as the comparison adds 1 to the factor, which makes
                // it a candidate for rejection.
                const float r = 0.004f * std::sqrt(static_cast<float>(s)) * (1.0f + (s % 5 == 4));
                const Vec3f root{cx + r * std::cos(a), 0.001f * static_cast<float>(s % 3),
                                 cz + r * std::sin(a)};
                const Vec3f tip =
                    root + Vec3f{0.1f * std::sin(a), 0.3f + 0.02f * static_cast<float>(g % 4),
                                 0.2f * static_cast<float>(g % 3)};
                // The count before the strand is added is the index it will get, so this line has
                // to come first.
                group.push_back(strands.strandCount());
                fixtures::addStraightStrand(strands, root, tip, 0.002f);
            }
            groups.push_back(group);
            CardOrigin origin;
            origin.group = g;
            origin.ordinal = g;
            origin.multi = g % 2 == 0;
            // Groups 3, 14, 25, 36 and 47 are flyaways and 5, 18, 31 and 44 are braids, so none is
            // both.
            origin.flyaway = g % 11 == 3;
            origin.braid = g % 13 == 5 ? g : -1;
            origin.crossCount = 2;
            origins.push_back(origin);
        }
    }

    // The method changes nothing in the fixture, so tasks can share it. The scratch and the reject
    // list are written to, and each task has to bring its own.
    Cards build(std::size_t g, CardStripScratch& scratch, std::vector<uint64_t>& rejects) const {
        CardsSettings settings;
        // The style changes from group to group, so neighbouring tasks take different paths.
        settings.crossStyle = static_cast<CrossStyle>(g % 3);
        settings.crossCount = 3;
        return buildCardStrips(strands, groups[g], scalp.get(), settings, origins[g], &rejects,
                               scratch);
    }
};

TEST(ConcurrentCardStrips, TasksGiveTheSerialCards) {
    const GroupsFixture fixture;
    const std::size_t n = fixture.groups.size();
    std::vector<Cards> serial(n);
    std::vector<std::vector<uint64_t>> serialRejects(n);
    // The serial run uses one scratch for all groups in turn, while each task below starts with a
    // fresh one. Equal results also show that nothing carries over between groups.
    CardStripScratch scratch;
    for (std::size_t g = 0; g < n; ++g)
        serial[g] = fixture.build(g, scratch, serialRejects[g]);
    for (std::size_t threads : {1u, 0u}) {
        SCOPED_TRACE(threads);
        setThreadCount(threads);
        // The lists get their full size before the tasks start, so each task writes to its own
        // element and no lock is needed.
        std::vector<Cards> parallel(n);
        std::vector<std::vector<uint64_t>> parallelRejects(n);
        parallelFor(0, n, [&](std::size_t g) {
            CardStripScratch own;
            parallel[g] = fixture.build(g, own, parallelRejects[g]);
        });
        // The cards are compared after all tasks are done, on the calling thread.
        for (std::size_t g = 0; g < n; ++g) {
            SCOPED_TRACE(g);
            expectSameCards(parallel[g], serial[g]);
            EXPECT_EQ(parallelRejects[g], serialRejects[g]);
        }
    }
    // The thread count outlives this test, so it is set back to 0 for whatever runs next.
    setThreadCount(0);
}

} // namespace
} // namespace velloran
