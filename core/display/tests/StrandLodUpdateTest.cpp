/*
 * Exercises the level-of-detail choice for clumped strands: which strands of a clump are drawn,
 * when a line stands in for a whole clump, and which segments are marked thin or translucent. A
 * test builds a StrandSet from clump specs, passes it to setSource with the clump attribute, calls
 * update with a view and settings, and then reads the selection, the per-clump arrays and the
 * segment mask. StrandLod remembers its last choices, so the hysteresis tests run several updates
 * on one object while others start from a fresh one to get choices without history. Expected
 * numbers come from the strand count, the strand width and spread in pixels, and the view's level.
 * The later tests repeat the line shaders' arithmetic on the CPU and compare the marks with what a
 * fragment would do.
 */
#include "display/StrandLod.h"

#include "display/lodLevels.h"
#include "display/strandLodView.h"
#include "lodFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

// Compares false with everything, so a range check written as a plain comparison can let it
// through. The settings test expects it to act like a value below the range.
constexpr float nanSetting = std::numeric_limits<float>::quiet_NaN();

// An orthographic view of 2^(level / 8) pixels per unit length everywhere.
LodView orthographicView(int32_t level, float focal = 1.0f) { return {level, level, focal, true}; }

// A replaced clump reports a kept count of 0 and a draw level of 255, which would hide the
// thinning. Tests of levels and counts therefore turn replacement off.
StrandLodSettings keepingClumps() {
    StrandLodSettings settings;
    settings.replaceThinClumps = false;
    return settings;
}

// The ln(1 - F) of the default settings.
const double defaultLogTransmission = std::log(1.0 - static_cast<double>(2.0f * 0.175f));

// A clump of n coinciding strands whose opacity count is m at one pixel per unit.
test::LodClumpSpec clumpKeeping(uint32_t n, uint32_t m) {
    // Inverts count = ceil(ln(1 - coverage) n / ln(1 - F)). The half puts the quotient at m - 0.5,
    // midway between two integers, so rounding the coverage to float cannot tip the ceil to a
    // neighbour. For n = 1024 and m = 64 the quotient is 63.5 and the coverage about 0.0264.
    const double coverage = 1.0 - std::exp((m - 0.5) * defaultLogTransmission / n);
    return {n, 2, 0.0f, static_cast<float>(coverage), {}};
}

TEST(StrandLodUpdate, DrawnWholeWithoutWidthsViewLevelsOrAReachInFrontOfTheEye) {
    // Three clumps of 16 strands make the 48 strands expected below. They differ only in their
    // place along x: 0, 1 and 10.
    const std::vector<test::LodClumpSpec> specs{{16, 4, 0.001f, 0.0001f, {0, 0, 0}},
                                                {16, 4, 0.001f, 0.0001f, {1, 0, 0}},
                                                {16, 4, 0.001f, 0.0001f, {10, 0, 0}}};
    const std::shared_ptr<StrandSet> set = test::lodClumpStrands(specs);
    StrandLod lod;
    lod.setSource(set, "clumpId");
    // A valid update has to come first, or the loop below would have no earlier choices to see
    // forgotten.
    ASSERT_TRUE(lod.update(orthographicView(0), keepingClumps()).valid);
    // No view levels, or a near level of an infinite scale: every strand, and the last
    // choices forgotten.
    for (const LodView& view :
         {LodView{}, LodView{INT_MIN, 4, 1.0f, false}, LodView{INT_MAX, INT_MAX, 1.0f, false}}) {
        const LodSelection& selection = lod.update(view, keepingClumps());
        EXPECT_FALSE(selection.valid);
        EXPECT_EQ(selection.key, 0u);
        EXPECT_EQ(selection.view, view);
        EXPECT_EQ(selection.drawnStrands, 48u);
        EXPECT_EQ(selection.sourceStrands, 48u);
        // Levels end at 31, so 255 can only mean that no level is remembered, and the next update
        // chooses without hysteresis.
        EXPECT_EQ(lod.clumps().level, std::vector<uint8_t>(3, 255));
    }
    // Without widths.
    const std::shared_ptr<StrandSet> bare = test::sameContent(*set);
    // The widths are cleared on a copy because lod still uses the original set as its source
    // further down.
    bare->widths.mutate(bare->arrayMutex).clear();
    StrandLod widthless;
    widthless.setSource(bare, "clumpId");
    EXPECT_FALSE(widthless.update(orthographicView(0), keepingClumps()).valid);
    EXPECT_EQ(widthless.selection().drawnStrands, 48u);
    // The bounds centre lies near x = 5: at a near depth of 4.5 the clumps at 0 and 10 may
    // reach the eye's plane and are drawn whole; the one at 1 is thinned.
    const float focal = 4.5f;
    // Level 0 is one pixel per unit, so the near depth is focal / 1 = 4.5 in front of the centre.
    // The clumps at 0 and 10 lie about 5 away from it and can cross the eye's plane, while the one
    // at 1 lies about 4 away and keeps a depth of roughly 0.5.
    const LodSelection& selection = lod.update({0, 0, focal, false}, keepingClumps());
    // One thinned clump is enough for a valid selection, even though the other two are drawn
    // whole.
    ASSERT_TRUE(selection.valid);
    EXPECT_EQ(lod.clumps().drawLevel[0], 0);
    EXPECT_EQ(lod.clumps().keptCount[0], 16u);
    EXPECT_GT(lod.clumps().drawLevel[1], 0);
    EXPECT_EQ(lod.clumps().drawLevel[2], 0);
    EXPECT_EQ(lod.clumps().keptCount[2], 16u);
}

// With m strands needed out of n, B = log2(n / m), the level is floor(4B) capped at 31, and
// llround(n / 2^(level / 4)) strands are kept. For n = 6 and m = 1, 4B = 10.34 gives level 10, and
// 6 / 5.66 rounds to 1.
TEST(StrandLodUpdate, LevelsAndKeptCounts) {
    struct Case {
        test::LodClumpSpec clump;
        uint8_t level;
        // May exceed the count needed, because the level is rounded down: 12 strands of 64 are
        // needed at a spread of 3 pixels, yet level 9 keeps 64 / 4.76 = 13.45, rounded to 13.
        uint32_t kept;
    };
    const Case cases[] = {
        // Thin strands of no spread: one strand is enough, B = log2(n).
        {{4, 3, 0.0f, 1e-6f, {}}, 8, 1},
        {{6, 3, 0.0f, 1e-6f, {}}, 10, 1},
        {{64, 3, 0.0f, 1e-6f, {}}, 24, 1},
        // Levels stop at 31, keeping llround(n / 2^(31/4)).
        {{300, 3, 0.0f, 1e-6f, {}}, 31, 1},
        {{1000, 3, 0.0f, 1e-6f, {}}, 31, 5},
        // Coverage 0.05: ceil(ln(0.95) 64 / ln(0.65)) = 8 strands, B = 3 exactly.
        {{64, 3, 0.0f, 0.05f, {}}, 12, 8},
        // A spread of 3 pixels: 12 strands, 4 log2(64 / 12) = 9.66.
        {{64, 3, 3.0f, 1e-6f, {}}, 9, 13},
        // Opaque strands: all of them.
        {{64, 3, 0.0f, 2.0f, {}}, 0, 64},
    };
    for (const Case& c : cases) {
        StrandLod lod;
        // A single clump per object means that the list of its level holds this clump's strands
        // and no others.
        lod.setSource(test::lodClumpStrands({c.clump}), "clumpId");
        const LodSelection& selection = lod.update(orthographicView(0), keepingClumps());
        EXPECT_EQ(lod.clumps().level[0], c.level) << c.clump.strands << " " << c.clump.width;
        EXPECT_EQ(lod.clumps().keptCount[0], c.kept) << c.clump.strands << " " << c.clump.width;
        EXPECT_EQ(selection.drawnStrands, c.level == 0 ? c.clump.strands : c.kept);
        // Level 0 is the whole clump, whose count the previous check covers already.
        if (c.level > 0) {
            EXPECT_EQ(selection.levels[c.level].size(), c.kept);
        }
    }
}

// Level -40 is 2^-5 = 1/32 pixel per unit, small enough that size alone would reduce both clumps.
// Only the strand count separates them: the clump of 3 stays whole and the clump of 8 becomes a
// line.
TEST(StrandLodUpdate, FewerThanFourStrandsAreNeverThinnedNorReplaced) {
    StrandLod lod;
    lod.setSource(test::lodClumpStrands({{3, 4, 0.0f, 1e-6f, {}}, {8, 4, 0.0f, 1e-6f, {1, 0, 0}}}),
                  "clumpId");
    const LodSelection& selection = lod.update(orthographicView(-40), StrandLodSettings{});
    EXPECT_EQ(lod.clumps().culled, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(lod.clumps().level[0], 0);
    EXPECT_EQ(lod.clumps().keptCount[0], 3u);
    // The lists hold strand indices, and the first clump owns strands 0 to 2. The clump line below
    // is a clump index instead.
    EXPECT_EQ(selection.levels[0], (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(selection.clumpLines, (std::vector<uint32_t>{1}));
}

// The drawn levels and counts of two clumps of 256 strands whose coverage is 0.001 and 0.2.
std::vector<uint32_t> keptWith(const StrandLodSettings& settings) {
    // A new object per call keeps hysteresis out, so two results differ only through the settings.
    StrandLod lod;
    lod.setSource(
        test::lodClumpStrands({{256, 2, 0.0f, 0.001f, {}}, {256, 2, 0.0f, 0.2f, {1, 0, 0}}}),
        "clumpId");
    // The two coverages watch opposite ends of the error range. At F = 0.02 the denser clump would
    // need more than its 256 strands and stays whole, so the thinner one shows the change. At F =
    // 0.9 the thinner one is at the cap of 31, and the denser one shows it.
    lod.update(orthographicView(0), settings);
    std::vector<uint32_t> kept(lod.clumps().keptCount);
    // The result is two counts followed by two levels, so index 2 is the level of the 0.001 clump
    // and index 3 that of the 0.2 clump.
    kept.insert(kept.end(), lod.clumps().level.begin(), lod.clumps().level.end());
    return kept;
}

TEST(StrandLodUpdate, SettingsOutsideTheirRangesActAsTheirLimits) {
    const auto with = [](float lodError, float densityFraction, float widthScale) {
        StrandLodSettings settings = keepingClumps();
        settings.lodError = lodError;
        settings.densityFraction = densityFraction;
        settings.widthScale = widthScale;
        return keptWith(settings);
    };
    // F = 0.02: ceil(ln(0.999) 256 / ln(0.98)) = 13 strands, level 17.
    const std::vector<uint32_t> finest = with(0.01f, 1.0f, 1.0f);
    // 4 log2(256 / 13) = 17.2, rounded down to 17.
    EXPECT_EQ(finest[2], 17u);
    // Values below the lower limit of 0.01, and NaN, must give exactly the result of the limit.
    for (const float error : {0.005f, 0.0f, -1.0f, nanSetting})
        EXPECT_EQ(with(error, 1.0f, 1.0f), finest) << error;
    // 0.03 lies inside the range and must change the result, or the equalities above would also
    // hold for a setting that is ignored.
    EXPECT_NE(with(0.03f, 1.0f, 1.0f), finest);
    // F = 0.9: ceil(ln(0.8) 256 / ln(0.1)) = 25 strands, level 13.
    const std::vector<uint32_t> coarsest = with(0.45f, 1.0f, 1.0f);
    // 4 log2(256 / 25) = 13.4, rounded down to 13.
    EXPECT_EQ(coarsest[3], 13u);
    for (const float error : {0.5f, 2.0f})
        EXPECT_EQ(with(error, 1.0f, 1.0f), coarsest) << error;
    EXPECT_NE(with(0.4f, 1.0f, 1.0f), coarsest);
    const std::vector<uint32_t> plain = with(0.175f, 1.0f, 1.0f);
    // A fraction that is not above 0, is above 1 or is NaN acts as 1, that is, as no reduction of
    // density.
    for (const float fraction : {0.0f, -1.0f, 1.0f, 2.0f, nanSetting})
        EXPECT_EQ(with(0.175f, fraction, 1.0f), plain) << fraction;
    EXPECT_NE(with(0.175f, 0.5f, 1.0f), plain);
    // The width scale falls back to 1 as well, but has no upper limit at 1: a scale of 2 below
    // still takes effect.
    for (const float scale : {0.0f, -1.0f, nanSetting})
        EXPECT_EQ(with(0.175f, 1.0f, scale), plain) << scale;
    EXPECT_NE(with(0.175f, 1.0f, 2.0f), plain);
}

// A level L chosen before is kept while 4B stays from L - 0.25 up to L + 1.25, instead of being
// floored anew. With L = 16, m = 65 gives 15.91 and stays at 16, although a fresh choice would be
// 15.
TEST(StrandLodUpdate, LevelsHeldOnlyUnderTheSameViewAndSettings) {
    // 1,024 strands keeping 64 choose level 16; the next update keeps m strands.
    struct Case {
        uint32_t m;
        // The level expected when the first update's 16 may be held.
        uint8_t held;
        // The level expected when the earlier choice is dropped, which is floor(4B).
        uint8_t fresh;
    };
    const Case cases[] = {
        {65, 16, 15}, // 4B = 15.91
        {68, 15, 15}, // 15.65, below 16 - 0.25
        {53, 16, 17}, // 17.09
        {51, 17, 17}, // 17.31, from 16 + 1.25 on
    };
    // What the second update changes: nothing, or the view or one of the three numbers.
    struct Change {
        const char* what;
        LodView view;
        StrandLodSettings settings;
        // Whether the earlier level still counts after this change.
        bool holds;
    };
    // These edits are too small to move a level by themselves, so a result of c.fresh shows that
    // the settings are compared by value and not by their effect.
    StrandLodSettings error = keepingClumps(), density = keepingClumps(), width = keepingClumps();
    error.lodError = 0.1750001f;
    density.densityFraction = 2.0f; // acts as 1, yet is another value
    width.widthScale = 1.0000001f;
    // The flags are not among the compared numbers, so switching one leaves the held level in
    // place.
    StrandLodSettings other = keepingClumps();
    other.splitThinSegments = false;
    // In an orthographic view the focal length leaves the scale alone, yet a view with another
    // focal length counts as another view and ends the hold.
    const Change changes[] = {{"nothing", orthographicView(0), keepingClumps(), true},
                              {"other flags", orthographicView(0), other, true},
                              {"focal length", orthographicView(0, 1.5f), keepingClumps(), false},
                              {"lod error", orthographicView(0), error, false},
                              {"density", orthographicView(0), density, false},
                              {"width scale", orthographicView(0), width, false}};
    for (const Case& c : cases) {
        for (const Change& change : changes) {
            StrandLod lod;
            const std::shared_ptr<StrandSet> first =
                test::lodClumpStrands({clumpKeeping(1024, 64)});
            lod.setSource(first, "clumpId");
            lod.update(orthographicView(0), keepingClumps());
            // 4 log2(1024 / 64) is exactly 16. The cases below make sense only from this starting
            // level.
            ASSERT_EQ(lod.clumps().level[0], 16);
            // The strands widen: a new set of the same ids, offsets and clump values.
            const std::shared_ptr<StrandSet> next = test::sameContent(*first);
            // A width is borrowed from a clump built for m strands, because the clump's opacity
            // count follows from its strand width.
            const float w = test::lodClumpStrands({clumpKeeping(1024, c.m)})->widths.get()[0];
            for (float& x : next->widths.mutate(next->arrayMutex))
                x = w;
            // Handing over a new set does not by itself drop the remembered levels when its ids,
            // offsets and clump values match those of the last one.
            lod.setSource(next, "clumpId");
            lod.update(change.view, change.settings);
            EXPECT_EQ(lod.clumps().level[0], change.holds ? c.held : c.fresh)
                << c.m << " after a change of " << change.what;
        }
    }
}

// n strands of three points at spread `spread` from their clump's line, the root points at
// rootSpread; one-point strands when single.
std::shared_ptr<StrandSet> spreadClump(uint32_t n, float spread, float rootSpread,
                                       bool single = false) {
    // The builder places all points at one spread, so the roots are moved afterwards. The width is
    // tiny to keep opacity out of the decision.
    const std::shared_ptr<StrandSet> set =
        test::lodClumpStrands({{n, single ? 1u : 3u, spread, 1e-6f, {}}});
    std::vector<Vec3f>& points = set->mutablePoints();
    // offsets[i] is the index of strand i's first point, its root.
    const uint64_t* offsets = set->offsets.get().data();
    for (uint32_t i = 0; i < n && !single; ++i) {
        // The clump's line runs through x = z = 0, so scaling both coordinates moves the root away
        // from the line without changing its height. From 0.7 to 5 the factor is 7.14. The spread
        // must not be 0 here.
        points[offsets[i]].x *= rootSpread / spread;
        points[offsets[i]].z *= rootSpread / spread;
    }
    return set;
}

// A clump is replaced by a line below a spread of 0.75 pixels, but one already replaced stays so
// up to a limit between 0.86 and 0.87. Hence 0.8 is kept as a line after 0.7, and is drawn as
// strands after 0.8 or under another view.
TEST(StrandLodUpdate, ThinClumpsReplacedWithHysteresis) {
    struct Case {
        float first;  // the spread of the first update, 0 for none
        float second; // of the next one
        bool sameView;
        bool replace;
        bool culled;
    };
    const Case cases[] = {
        {0.0f, 0.7f, true, true, true},  {0.0f, 0.8f, true, true, false},
        {0.7f, 0.8f, true, true, true},  {0.7f, 0.8f, false, true, false},
        {0.7f, 0.86f, true, true, true}, {0.7f, 0.87f, true, true, false},
        {0.8f, 0.8f, true, true, false}, {0.0f, 0.7f, true, false, false},
    };
    for (const Case& c : cases) {
        StrandLodSettings settings;
        settings.replaceThinClumps = c.replace;
        StrandLod lod;
        // With a first spread of 0 there is no earlier update, so the second one decides without
        // history. It also avoids the division by that spread in spreadClump.
        if (c.first > 0.0f) {
            lod.setSource(spreadClump(8, c.first, 5.0f), "clumpId");
            lod.update(orthographicView(0), settings);
        }
        // Spread in pixels after the root sample; the root's 5 pixels do not count.
        lod.setSource(spreadClump(8, c.second, 5.0f), "clumpId");
        // The other focal length makes this another view without changing the scale, so only the
        // loss of the held choice can alter the result.
        const LodSelection& selection =
            lod.update(orthographicView(0, c.sameView ? 1.0f : 2.0f), settings);
        EXPECT_EQ(lod.clumps().culled[0] != 0, c.culled) << c.first << " then " << c.second;
        EXPECT_EQ(selection.clumpLines.size(), c.culled ? 1u : 0u);
        // 0 is the key of an empty list of clump lines. Keys of filled lists are odd, so they
        // cannot be mistaken for it.
        EXPECT_EQ(selection.clumpLineKey != 0, c.culled);
        if (c.culled) {
            // 255 means that no level of strands is drawn for the clump, which therefore adds
            // nothing to drawnStrands.
            EXPECT_EQ(lod.clumps().drawLevel[0], 255);
            EXPECT_EQ(lod.clumps().keptCount[0], 0u);
            EXPECT_EQ(selection.drawnStrands, 0u);
            EXPECT_EQ(selection.clumpLineKey % 2, 1u);
        }
    }
    // One sample: the root counts.
    for (const float spread : {0.7f, 0.8f}) {
        StrandLod lod;
        lod.setSource(spreadClump(8, spread, spread, true), "clumpId");
        lod.update(orthographicView(0), StrandLodSettings{});
        // With no later sample to measure, the spread of the root decides, against the same 0.75
        // pixels.
        EXPECT_EQ(lod.clumps().culled[0] != 0, spread < 0.75f) << spread;
    }
}

TEST(StrandLodUpdate, NothingReducedIsNotValid) {
    // Opaque strands wider than a pixel: every clump whole, no segment thin.
    const std::shared_ptr<StrandSet> set =
        test::lodClumpStrands({{3, 4, 0.0f, 1e-6f, {}}, {8, 4, 2.0f, 0.01f, {1, 0, 0}}});
    StrandLod lod;
    lod.setSource(set, "clumpId");
    // Level 80 is 2^10 = 1024 pixels per unit, so the 0.01 wide strands of the second clump cover
    // about 10 pixels. The first clump is kept whole because of its 3 strands.
    const LodSelection& selection = lod.update(orthographicView(80), StrandLodSettings{});
    EXPECT_EQ(lod.clumps().drawLevel, (std::vector<uint8_t>{0, 0}));
    // Valid means that something was reduced. Otherwise the key stays 0 while the counts and the
    // view are still filled in.
    EXPECT_FALSE(selection.valid);
    EXPECT_EQ(selection.key, 0u);
    EXPECT_EQ(selection.drawnStrands, 11u);
    EXPECT_EQ(selection.view, orthographicView(80));
    EXPECT_EQ(selection.thinSegments, 0u);
    EXPECT_TRUE(std::all_of(lod.thinMask().begin(), lod.thinMask().end(),
                            [](uint8_t mark) { return mark == 0; }));
    EXPECT_EQ(lod.settings().lodError, 0.175f);
}

TEST(StrandLodUpdate, SameChoicesKeepTheListsAndTheirKey) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const LodView view{64, 64, 1000.0f, false};
    const LodSelection& selection = lod.update(view, StrandLodSettings{});
    ASSERT_TRUE(selection.valid);
    EXPECT_EQ(selection.key % 2, 1u);
    // Key and list address are taken before the next update, so they stand for the first
    // selection.
    const uint64_t key = selection.key;
    const uint32_t* list = selection.levels[0].data();
    lod.update(view, StrandLodSettings{});
    EXPECT_EQ(lod.selection().key, key);
    // An equal address shows that the list itself was kept, not filled again with equal content.
    EXPECT_EQ(lod.selection().levels[0].data(), list);
    // Another view draws other strands: the lists are rebuilt under another key.
    lod.update({56, 56, 1000.0f, false}, StrandLodSettings{});
    EXPECT_TRUE(lod.selection().valid);
    EXPECT_NE(lod.selection().key, key);
    EXPECT_LT(lod.selection().drawnStrands, selection.sourceStrands);
}

// A third update with the inputs of the two before returns their selection without choosing
// again: each case changes one input after such repeats, and must be chosen as it is after the
// first of them, whose choices the repeats keep.
TEST(StrandLodUpdate, AnUpdateAfterRepeatsChoosesAnewForAnyChangedInput) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    auto wider = std::make_shared<StrandSet>(*set);
    // Only the widths of the copy change, so the last case differs from the others in its source
    // alone.
    for (float& width : wider->widths.mutate(wider->arrayMutex))
        width *= 3.0f;
    const LodView view{64, 64, 1000.0f, false};
    const struct {
        const char* name;
        LodView view;
        StrandLodSettings settings;
        std::shared_ptr<const StrandSet> source;
    } cases[] = {
        {"same", view, {}, set},
        {"view", {56, 56, 1000.0f, false}, {}, set},
        {"lodError", view, {.lodError = 0.3f}, set},
        {"widthScale", view, {.widthScale = 2.0f}, set},
        {"densityFraction", view, {.densityFraction = 0.5f}, set},
        {"replaceThinClumps", view, {.replaceThinClumps = false}, set},
        {"splitThinSegments", view, {.splitThinSegments = false}, set},
        {"stillEye", view, {.stillEye = LodEye{{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 1.0f}}}, set},
        {"source", view, {}, wider},
    };
    for (const auto& c : cases) {
        // Both runs end with the same changed update and differ only in how often the old inputs
        // came before it. Three repeats reach the point where an update returns the stored
        // selection; a single one does not.
        const auto run = [&](int repeats, StrandLod& lod) {
            lod.setSource(set, "clumpId");
            for (int k = 0; k < repeats; ++k)
                lod.update(view, StrandLodSettings{});
            // Called even when the source is the same set, so both runs take the same calls in
            // every case.
            lod.setSource(c.source, "clumpId");
            // The lambda returns a copy of the selection, which stays as it was whatever happens
            // to lod later.
            return lod.update(c.view, c.settings);
        };
        StrandLod repeated, expected;
        const LodSelection& got = run(3, repeated);
        const LodSelection& want = run(1, expected);
        // The keys come from two objects, so equal choices must lead to equal keys whatever number
        // of updates went before.
        EXPECT_EQ(got.key, want.key) << c.name;
        EXPECT_EQ(got.clumpLineKey, want.clumpLineKey) << c.name;
        EXPECT_EQ(got.drawnStrands, want.drawnStrands) << c.name;
        EXPECT_EQ(got.thinSegments, want.thinSegments) << c.name;
        EXPECT_EQ(got.levels, want.levels) << c.name;
        EXPECT_EQ(got.clumpLines, want.clumpLines) << c.name;
        EXPECT_EQ(repeated.thinMask(), expected.thinMask()) << c.name;
        EXPECT_EQ(repeated.clumps().drawLevel, expected.clumps().drawLevel) << c.name;
    }
}

// The mask is written over in place from view to view: every entry of it, those of strands
// that left level 0 among them, must come out as a level of detail seeing the view first marks
// it.
TEST(StrandLodUpdate, AMaskMarkedAgainUnderAnotherViewIsTheOneMarkedAfresh) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    // The scale falls from 512 to 256 to 128 pixels per unit and then jumps to 1024, so strands
    // first leave level 0 and later return to it, and stale marks from both directions would show.
    const LodView views[] = {{72, 72, 1000.0f, false},
                             {64, 64, 1000.0f, false},
                             {56, 56, 1000.0f, false},
                             {80, 80, 1000.0f, false}};
    // One object sees all the views in turn. The view changes each time, so no level is held over
    // and its results can be compared with those of a fresh object.
    StrandLod moving;
    moving.setSource(set, "clumpId");
    bool thinned = false;
    for (const LodView& view : views) {
        const LodSelection& selection = moving.update(view, StrandLodSettings{});
        StrandLod fresh;
        fresh.setSource(set, "clumpId");
        const LodSelection& expected = fresh.update(view, StrandLodSettings{});
        EXPECT_EQ(selection.thinSegments, expected.thinSegments) << view.nearLevel;
        EXPECT_EQ(moving.thinMask(), fresh.thinMask()) << view.nearLevel;
        EXPECT_EQ(selection.levels, expected.levels) << view.nearLevel;
        // At least one view must both thin clumps and mark segments, or equal masks would prove
        // little.
        thinned = thinned ||
                  (expected.thinSegments > 0 && expected.drawnStrands < expected.sourceStrands);
    }
    EXPECT_TRUE(thinned) << "no view both thins clumps and marks segments";
}

// Whether a fragment of the viewport's line shaders blends (is not kept opaque) at this
// coverage of its pixel and own coverage, at the density: their lineKeepShare and opaque test.
bool fragmentBlends(float coverage, float own) {
    // The share of a fragment kept rises smoothly from an own coverage of 0.1 to one of 0.4. At or
    // below 0.1 keep equals the coverage and the fragment counts as opaque; from 0.4 on keep is 1
    // and it blends unless the coverage reaches 0.9999. At coverage and own coverage 0.25, keep is
    // 0.625 and the fragment blends.
    const float s = std::clamp((own - 0.1f) / 0.3f, 0.0f, 1.0f);
    const float keep = coverage + (1.0f - coverage) * s * s * (3.0f - 2.0f * s);
    return coverage < 0.9999f * keep;
}

// The shaders' coverage of a pixel by a strand of own coverage c (lineCoverage).
float shaderCoverage(float c, float densityFraction) {
    // When only a fraction of the strands is drawn, each one covers as much as 1 / fraction layers
    // would: own coverage 0.2 at density 0.5 gives 1 - 0.8^2 = 0.36.
    return densityFraction < 1.0f && c < 1.0f ? 1.0f - std::pow(1.0f - c, 1.0f / densityFraction)
                                              : c;
}

TEST(StrandLodUpdate, EveryFragmentOfATranslucentSegmentBlendsFromEveryEyeOfItsView) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    const std::vector<uint64_t>& offsets = set->offsets.get();
    const std::vector<Vec3f>& points = set->points.get();
    const std::vector<float>& widths = set->widths.get();
    constexpr float focal = 1000.0f;
    for (const float density : {1.0f, 0.5f, 0.05f}) {
        StrandLod lod;
        lod.setSource(set, "clumpId");
        StrandLodSettings settings;
        settings.densityFraction = density;
        const Vec3f target = lod.center();
        // The factor after 2.5 has unit length for any yaw and pitch, so all eyes keep one
        // distance from the target.
        const auto eyeAt = [&](float yaw, float pitch) {
            return target + 2.5f * Vec3f{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                         std::cos(pitch) * std::cos(yaw)};
        };
        const Vec3f first = eyeAt(0.0f, 0.5f);
        // The object is updated once, from the first eye. The other eyes below are tested against
        // this one mask, so its marks must allow for the depths seen from all of them.
        lod.update(strandLodView(first, target - first, focal, false, target, target, {}),
                   settings);
        const std::vector<uint8_t>& mask = lod.thinMask();
        const auto translucent = std::count(mask.begin(), mask.end(), translucentSegment);
        // At density 0.05 coverage climbs steeply: an own coverage of 0.4 gives 1 - 0.6^20, beyond
        // 0.9999 and thus opaque. Few segments may then be translucent, so no minimum is asked
        // for.
        if (density > 0.1f) {
            EXPECT_GT(translucent, 1000) << density;
        }
        EXPECT_GT(std::count(mask.begin(), mask.end(), thinSegment), 0) << density;
        for (float yaw = -3.0f; yaw <= 3.0f; yaw += 1.5f)
            for (float pitch = -1.0f; pitch <= 1.0f; pitch += 1.0f) {
                const Vec3f eye = eyeAt(yaw, pitch);
                const Vec3f forward = normalized(target - eye);
                // Width times focal over the depth along the view direction is the width in
                // pixels, capped at a full pixel.
                const auto ownAt = [&](uint64_t p) {
                    return std::clamp(widths[p] * focal / dot(points[p] - eye, forward), 0.0f,
                                      1.0f);
                };
                uint64_t opaque = 0;
                // Mask entry p belongs to the segment from point p to p + 1, so the last point of
                // a strand has no segment and is skipped.
                for (uint64_t i = 0; i < set->strandCount(); ++i)
                    for (uint64_t p = offsets[i]; p + 1 < offsets[i + 1]; ++p) {
                        if (mask[p] != translucentSegment)
                            continue;
                        // Between the ends the least own and the most coverage meet.
                        const float own = std::min(ownAt(p), ownAt(p + 1));
                        // A low own coverage lowers the kept share and a high coverage raises the
                        // left side of the test, and both work against blending. If this pair
                        // blends, so does any fragment between the ends.
                        const float coverage =
                            shaderCoverage(std::max(ownAt(p), ownAt(p + 1)), density);
                        opaque += fragmentBlends(coverage, own) ? 0 : 1;
                    }
                EXPECT_EQ(opaque, 0u) << density << " " << yaw << " " << pitch;
            }
    }
}

// From a still eye a level-0 segment is marked by its own ends' depths: a translucent one
// blends in every fragment, out to a segment's length past its ends where a line's fragments
// still interpolate; an unmarked one keeps every fragment opaque; the strands drawn are those
// of the view, and fewer segments go into both passes than when marked for every depth.
TEST(StrandLodUpdate, AStillEyeMarksSegmentsByTheirOwnDepthsAndDrawsFewerInBothPasses) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    const std::vector<uint64_t>& offsets = set->offsets.get();
    const std::vector<Vec3f>& points = set->points.get();
    const std::vector<float>& widths = set->widths.get();
    constexpr float focal = 1000.0f;
    for (const float density : {1.0f, 0.5f})
        for (const float yaw : {0.0f, 2.0f}) {
            // Both objects get the same source, view and density. The still eye is the only
            // difference, so it accounts for any change in the marks.
            StrandLod ranged, still;
            ranged.setSource(set, "clumpId");
            still.setSource(set, "clumpId");
            const Vec3f target = ranged.center();
            const Vec3f eye = target + 2.5f * Vec3f{std::cos(0.5f) * std::sin(yaw), std::sin(0.5f),
                                                    std::cos(0.5f) * std::cos(yaw)};
            const Vec3f forward = normalized(target - eye);
            // The same view goes to both updates; the eye itself travels in the settings.
            const LodView view = strandLodView(eye, target - eye, focal, false, target, target, {});
            StrandLodSettings settings;
            settings.densityFraction = density;
            const LodSelection& byRange = ranged.update(view, settings);
            settings.stillEye = LodEye{eye, forward};
            const LodSelection& byEye = still.update(view, settings);
            ASSERT_TRUE(byEye.valid);
            // The still eye may change how segments are marked, but not which strands are drawn.
            EXPECT_EQ(byEye.levels, byRange.levels);
            // Segments marked thinSegment are the ones drawn in both passes, so this count is the
            // work to be saved.
            const auto twice = [](const std::vector<uint8_t>& mask) {
                return std::count(mask.begin(), mask.end(), thinSegment);
            };
            // Knowing the real depths must settle more than half of the segments that a range of
            // depths leaves undecided.
            EXPECT_LT(twice(still.thinMask()), twice(ranged.thinMask()) / 2)
                << density << " " << yaw;
            const std::vector<uint8_t>& mask = still.thinMask();
            // Not clamped here, because the samples below follow the line through both ends and
            // clamp only the interpolated value.
            const auto ownAt = [&](uint64_t p) {
                return widths[p] * focal / dot(points[p] - eye, forward);
            };
            uint64_t translucent = 0, wrong = 0;
            // Only the strands of level 0 are checked, since those are the ones whose segments are
            // marked by their own depths.
            for (const uint32_t i : byEye.levels[0])
                for (uint64_t p = offsets[i]; p + 1 < offsets[i + 1]; ++p) {
                    const float a = ownAt(p), b = ownAt(p + 1);
                    const float coverageA = shaderCoverage(std::min(a, 1.0f), density);
                    const float coverageB = shaderCoverage(std::min(b, 1.0f), density);
                    if (mask[p] == translucentSegment) {
                        ++translucent;
                        // t runs from -1 to 2 in quarters, one segment length past either end.
                        for (int k = -4; k <= 8; ++k) {
                            const float t = float(k) / 4.0f;
                            const float own = std::clamp(a + t * (b - a), 0.0f, 1.0f);
                            wrong += fragmentBlends(coverageA + t * (coverageB - coverageA), own)
                                         ? 0
                                         : 1;
                        }
                    } else if (mask[p] == 0) {
                        // An unmarked segment is tested only between its ends, and there no
                        // fragment may blend. Segments marked thinSegment are left out, as they
                        // may hold both kinds.
                        for (const float t : {0.0f, 0.5f, 1.0f}) {
                            const float own = std::clamp(a + t * (b - a), 0.0f, 1.0f);
                            wrong += fragmentBlends(coverageA + t * (coverageB - coverageA), own)
                                         ? 1
                                         : 0;
                        }
                    }
                }
            // Without a good number of translucent segments, the zero count of wrong fragments
            // would say nothing.
            EXPECT_GT(translucent, 1000u) << density << " " << yaw;
            EXPECT_EQ(wrong, 0u) << density << " " << yaw;
        }
}

TEST(StrandLodUpdate, OrbitingAtOneDistanceKeepsTheSelection) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    // A new object is built for each eye, so no choice carries over. The only link between calls
    // is the previous view passed to strandLodView, and the view it gives is handed back through
    // the pointer.
    const auto selectFrom = [&](float yaw, float pitch, const LodView& previous, LodView* view) {
        StrandLod lod;
        lod.setSource(set, "clumpId");
        const Vec3f target = lod.center();
        const Vec3f eye = target + 4.0f * Vec3f{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                                std::cos(pitch) * std::cos(yaw)};
        *view = strandLodView(eye, target - eye, 1000.0f, false, lod.center(), target, previous);
        // Returned as a copy, because lod ends with the call.
        return lod.update(*view, StrandLodSettings{});
    };
    LodView start;
    const LodSelection first = selectFrom(0.0f, 0.0f, LodView{}, &start);
    ASSERT_TRUE(first.valid);
    // The starting view must replace clumps, mark segments and thin strands all at once, so that
    // the loop compares all three.
    ASSERT_FALSE(first.clumpLines.empty());
    ASSERT_GT(first.thinSegments, 0u);
    ASSERT_LT(first.drawnStrands, first.sourceStrands);
    for (float yaw = -3.0f; yaw <= 3.0f; yaw += 0.9f) {
        // The pitch comes close to the poles at about 1.57 without reaching them, where the view
        // direction would be vertical.
        for (float pitch = -1.4f; pitch <= 1.4f; pitch += 0.7f) {
            LodView view;
            const LodSelection selection = selectFrom(yaw, pitch, start, &view);
            // The views must be exactly equal, since any other view would end the holding of
            // earlier choices in an object used from frame to frame.
            EXPECT_EQ(view, start) << yaw << " " << pitch;
            EXPECT_EQ(selection.key, first.key) << yaw << " " << pitch;
            EXPECT_EQ(selection.clumpLineKey, first.clumpLineKey) << yaw << " " << pitch;
            EXPECT_EQ(selection.levels, first.levels) << yaw << " " << pitch;
            EXPECT_EQ(selection.clumpLines, first.clumpLines) << yaw << " " << pitch;
        }
    }
}

} // namespace
} // namespace velloran
