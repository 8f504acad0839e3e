/*
 * Checks how a single feather strip is turned into a card: first the width profile taken from the
 * vane extents, then the card built from strip, strand list and profile. A shared helper runs the
 * earlier stages in order, from strands through grouping to the strip, since each needs the result
 * of the one before. The profile has to be computed before buildFeatherCard, which takes it as an
 * input. With a feather one unit long and known vane reaches, the expected offsets, widths and
 * heights can be worked out by hand.
 */
#include "cards/buildFeatherCard.h"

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

// The strip of a vaned feather whose positive vane reaches 0.3 and negative 0.2, or of a down
// feather, standing on the plane y = 0.
struct Feather {
    StrandSet strands;
    FeatherStrip strip;
    std::vector<uint64_t> list;
};

// No scalp is passed, so the strip depends on the strands alone and serves tests with and without
// a scalp. front() needs at least one group, which the single feather added here supplies.
Feather feather(bool down) {
    StrandBuilder builder;
    if (down)
        addDownFeather(builder, {}, 0.0f);
    else
        addVanedFeather(builder, {}, 0.0f, 0.3f, 0.2f);
    Feather f;
    f.strands = builder.build();
    std::vector<uint8_t> taken;
    const FeatherGroup group = collectFeathers(f.strands, taken).front();
    f.strip = buildFeatherStrip(f.strands, group, nullptr);
    f.list = group.strandIndices;
    return f;
}

TEST(FeatherWidthProfile, CentresTheCardBetweenTheVaneEdges) {
    const Feather vaned = feather(false);
    CardsSettings settings;
    const FeatherWidthProfile profile = featherWidthProfile(vaned.strip, settings);
    // Half the difference of the two reaches, (0.3 - 0.2) / 2 = 0.05, towards the positive vane.
    EXPECT_NEAR(profile.shaftOffset, 0.05f, 1e-5f);
    ASSERT_EQ(profile.widths.size(), kSpineStations);
    // Each half reaches 0.25 from the centre line, plus one strand width, widened for the margin.
    EXPECT_NEAR(profile.maxWidth, 2.0f * (0.25f + 0.004f) / (1.0f - 0.2f), 1e-5f);
    EXPECT_EQ(profile.maxWidth, *std::max_element(profile.widths.begin(), profile.widths.end()));
    EXPECT_EQ(featherWidthProfile(feather(true).strip, settings).shaftOffset, 0.0f);

    // A zero minimum keeps the floor from lifting narrow stations, which would break the fixed
    // ratio below. The margin is taken off both edges, so the width is divided by 1 - 2 x 0.45 =
    // 0.1 and comes out ten times as large as without a margin.
    settings.minWidth = 0.0f;
    settings.margin = 0.0f;
    const FeatherWidthProfile noMargin = featherWidthProfile(vaned.strip, settings);
    settings.margin = 0.5f; // taken as 0.45
    const FeatherWidthProfile widest = featherWidthProfile(vaned.strip, settings);
    for (std::size_t k = 0; k < kSpineStations; ++k)
        EXPECT_NEAR(widest.widths[k], 10.0f * noMargin.widths[k], 1e-5f) << k;
    settings.margin = 0.0f;
    // 5 exceeds every computed width, so the floor sets all stations.
    settings.minWidth = 5.0f;
    for (float w : featherWidthProfile(vaned.strip, settings).widths)
        EXPECT_EQ(w, 5.0f);
}

TEST(BuildFeatherCard, RowsFollowFeatherSegmentsWithinOneTo256) {
    const Feather vaned = feather(false);
    const FeatherWidthProfile profile = featherWidthProfile(vaned.strip, CardsSettings{});
    struct Case {
        int segments;
        int rows;
    };
    // A card has one row more than it has segments, and the segments are held within 1 to 256: 0
    // and -4 give 2 rows, 6 gives 7 and 300 gives 257.
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{6, 7}, Case{300, 257}, Case{-4, 2}}) {
        CardsSettings settings;
        settings.featherSegments = c.segments;
        const CardMesh::Card card =
            buildFeatherCard(vaned.strip, vaned.list, profile, 0.0f, false, settings, nullptr);
        EXPECT_EQ(card.rows, c.rows) << c.segments;
        EXPECT_EQ(card.rowPoints.size(), static_cast<std::size_t>(c.rows)) << c.segments;
    }
}

TEST(BuildFeatherCard, TheSpineFoldsTheCardAlongTheShaft) {
    const Feather vaned = feather(false);
    const CardsSettings settings;
    const FeatherWidthProfile profile = featherWidthProfile(vaned.strip, settings);
    const CardMesh::Card flat =
        buildFeatherCard(vaned.strip, vaned.list, profile, 0.0f, false, settings, nullptr);
    EXPECT_FALSE(flat.folded);
    EXPECT_EQ(flat.widthSegments, 1);
    EXPECT_EQ(flat.foldOffset, 0.0f);
    EXPECT_TRUE(flat.spineFoldSlopesPositive.empty());

    const CardMesh::Card folded =
        buildFeatherCard(vaned.strip, vaned.list, profile, 0.0f, true, settings, nullptr);
    EXPECT_TRUE(folded.folded);
    EXPECT_EQ(folded.widthSegments, 2);
    // The fold offset runs from the card's centre line back to the shaft, hence the sign: a centre
    // at +0.05 puts the fold at -0.05.
    EXPECT_EQ(folded.foldOffset, -profile.shaftOffset);
    EXPECT_EQ(folded.spineFoldSlopesPositive, vaned.strip.foldSlopePositive);
    EXPECT_EQ(folded.spineFoldSlopesNegative, vaned.strip.foldSlopeNegative);
    EXPECT_EQ(folded.strandIndices, vaned.list);
    EXPECT_EQ(folded.spineWidths, profile.widths);
    EXPECT_EQ(folded.widthOverride, profile.maxWidth);
}

TEST(BuildFeatherCard, AnAngleTurnsTheCardAboutTheShaft) {
    const Feather vaned = feather(false);
    const CardsSettings settings;
    const FeatherWidthProfile profile = featherWidthProfile(vaned.strip, settings);
    const CardMesh::Card card =
        buildFeatherCard(vaned.strip, vaned.list, profile, 0.5f * kPi, false, settings, nullptr);
    // A quarter turn maps side to -normal and normal to side. The centre line moves by the shaft
    // offset along the turned side, so the card pivots about the shaft and not about its own
    // middle.
    for (std::size_t k = 0; k < kSpineStations; ++k) {
        EXPECT_TRUE(vec3Near(card.spineSides[k], -vaned.strip.normals[k], 1e-6f)) << k;
        EXPECT_TRUE(vec3Near(card.spineNormals[k], vaned.strip.sides[k], 1e-6f)) << k;
        EXPECT_TRUE(vec3Near(card.spinePoints[k],
                             vaned.strip.spine[k] + card.spineSides[k] * profile.shaftOffset,
                             1e-6f))
            << k;
    }
    EXPECT_TRUE(card.rootPoints.empty()) << "no scalp";
}

TEST(BuildFeatherCard, AScalpLiftsTheCardClearAndSeatsItsRoot) {
    const Feather vaned = feather(false);
    const CardsSettings settings;
    const FeatherWidthProfile profile = featherWidthProfile(vaned.strip, settings);
    const auto scalp = fixtures::planeScalp();
    const CardMesh::Card card =
        buildFeatherCard(vaned.strip, vaned.list, profile, 0.0f, false, settings, scalp.get());
    // The root station stood on the plane: it rises to 1 % of the card's length.
    EXPECT_NEAR(card.spinePoints[0].y, 0.01f, 1e-4f);
    EXPECT_NEAR(card.spinePoints[kSpineStations - 1].y, 1.0f, 1e-5f) << "far stations stay";
    EXPECT_EQ(card.rootPoints.size(), 2u);
    // The root points sit one strand width above the plane, lower than the spine's root station at
    // 0.01.
    for (const Vec3f& p : card.rootPoints)
        EXPECT_NEAR(p.y, vaned.strip.strandWidth, 1e-5f);

    const ScalpMesh empty;
    const CardMesh::Card none =
        buildFeatherCard(vaned.strip, vaned.list, profile, 0.0f, false, settings, &empty);
    // Compared without tolerance: the lift has to be skipped altogether, not merely come out
    // small.
    EXPECT_EQ(none.spinePoints[0].y, vaned.strip.spine[0].y) << "no triangles: no scalp";
    EXPECT_TRUE(none.rootPoints.empty());
}

} // namespace
} // namespace velloran
