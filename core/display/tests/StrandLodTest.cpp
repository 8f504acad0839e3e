/*
 * Checks how strands are grouped into clumps and how each clump is reduced to samples along its
 * mean curve. Grouping follows the rounded values of a strand channel, or a grid over the roots
 * when that channel can't be used. Much of the file is about what a new source keeps: the same
 * object changes nothing, an equal grouping key renews the samples but keeps the clumps and their
 * chosen levels, and another key groups again and drops the choices. Generation counters and the
 * address of clumps() reveal which of these happened, and expected ids are rebuilt here with the
 * same hash.
 */
#include "display/StrandLod.h"

#include "lodFixtures.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>

namespace velloran {
namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// Rebuilds the id a clump should have from its integer key. The salt keeps the two groupings
// apart: the tests pass 193 for channel values and 206 for grid cells, so value 1 and cell 1 get
// different ids.
uint64_t clumpLineId(int64_t key, uint64_t salt) {
    return hashCombine(hashMix(static_cast<uint64_t>(key)) ^ salt, uint64_t{445667083});
}

// Per strand, the clump line id of its clump.
std::vector<uint64_t> clumpIdOfStrands(const ClumpSet& clumps) {
    std::vector<uint64_t> ids(clumps.order.size());
    // Turns the clump-to-strand runs around. Each place in order belongs to one run, so the ids
    // end up indexed by strand.
    for (uint64_t c = 0; c < clumps.clumpCount(); ++c)
        for (uint32_t k = clumps.clumpOffsets[c]; k < clumps.clumpOffsets[c + 1]; ++k)
            ids[clumps.order[k]] = clumps.clumpIds[c];
    return ids;
}

// n strands of two points rising from (i / (n - 1), 0, 0), with "clumpId" i mod 3; the first
// point of strand `odd` (when below n) becomes oddPoint, or the strand has no points when
// dropOdd.
std::shared_ptr<StrandSet> strandsOnALine(uint64_t n, uint64_t odd = UINT64_MAX,
                                          Vec3f oddPoint = {}, bool dropOdd = false) {
    auto set = std::make_shared<StrandSet>();
    std::vector<float> clump;
    for (uint64_t i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last strand exactly at x = 1, and requires n to be at least
        // 2.
        const float x = static_cast<float>(i) / static_cast<float>(n - 1);
        std::vector<Vec3f> points{{x, 0, 0}, {x, 0.1f, 0}};
        // The default for odd is UINT64_MAX, which i doesn't reach, so no strand is altered unless
        // a caller asks for it.
        if (i == odd)
            points[0] = oddPoint;
        if (i == odd && dropOdd)
            points.clear();
        set->addStrand(500 + i, points, {}, {});
        clump.push_back(static_cast<float>(i % 3));
    }
    set->addStrandChannel("clumpId", 0.0f) = clump;
    return set;
}

// Twelve clumps of 16 strands, 0.1 apart along x.
std::vector<test::LodClumpSpec> twelveClumpsInARow() {
    std::vector<test::LodClumpSpec> specs(12);
    for (uint32_t c = 0; c < specs.size(); ++c)
        specs[c] = {16, 5, 0.002f, 0.0005f, {0.1f * static_cast<float>(c), 0, 0}};
    return specs;
}

TEST(StrandLodGrouping, SameObjectChangesNothingSameKeyKeepsClumpsAndChoices) {
    const std::vector<test::LodClumpSpec> specs = twelveClumpsInARow();
    const std::shared_ptr<StrandSet> set = test::lodClumpStrands(specs);
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const LodView view{0, 0, 1.0f, true};
    StrandLodSettings settings;
    settings.replaceThinClumps = false;
    ASSERT_TRUE(lod.update(view, settings).valid);
    // The address is kept to show later that the clumps were left in place and not built again.
    const ClumpSet* clumps = &lod.clumps();
    // A copy, because clumps points at the live object and would follow any change to it.
    const std::vector<uint8_t> levels = clumps->level;
    const uint64_t key = lod.selection().key;
    const uint64_t generation = lod.clumpGeneration();
    const uint64_t samples = lod.sampleGeneration();
    // The object's identity decides first: even another attribute name doesn't group the same set
    // again.
    for (const char* attribute : {"clumpId", "other"}) {
        lod.setSource(set, attribute);
        EXPECT_EQ(&lod.clumps(), clumps);
        EXPECT_EQ(lod.clumpGeneration(), generation);
        EXPECT_EQ(lod.sampleGeneration(), samples);
        EXPECT_EQ(lod.selection().key, key);
    }
    // A new object with the same ids, offsets and clump values whose strands moved.
    const std::shared_ptr<StrandSet> moved = test::sameContent(*set);
    for (Vec3f& p : moved->mutablePoints())
        p.y += 0.5f;
    lod.setSource(moved, "clumpId");
    EXPECT_EQ(lod.clumpGeneration(), generation);
    // Moved points need new samples although the grouping stands, so this counter advances alone.
    EXPECT_EQ(lod.sampleGeneration(), samples + 1);
    EXPECT_EQ(lod.clumps().level, levels);
    EXPECT_EQ(lod.clumps().order, clumps->order);
    EXPECT_TRUE(lod.selection().valid);
    EXPECT_EQ(lod.selection().key, key);
    EXPECT_FLOAT_EQ(lod.clumps().sampleCenters[0].y, set->strandPoints(0)[0].y + 0.5f);
    // New ids group again and forget the choices.
    const std::shared_ptr<StrandSet> renamed = test::sameContent(*moved);
    // One changed id is enough for a new grouping, as ids determine the order inside the runs.
    renamed->ids.mutate(renamed->arrayMutex)[3] = 1;
    lod.setSource(renamed, "clumpId");
    EXPECT_EQ(lod.clumpGeneration(), generation + 1);
    EXPECT_FALSE(lod.selection().valid);
    EXPECT_EQ(lod.selection().key, 0u);
    // 255 marks a clump whose level hasn't been chosen yet; with it goes a kept count of 0.
    EXPECT_EQ(lod.clumps().level, std::vector<uint8_t>(12, 255));
    EXPECT_EQ(lod.clumps().keptCount, std::vector<uint32_t>(12, 0));
}

// A stroke shows its preview's strands, then the groom it committed: the groom's grouping comes
// back as it was made, its choices forgotten as a fresh grouping's.
TEST(StrandLodGrouping, AGroupingThatComesBackIsTheOneBeforeWithFreshChoices) {
    const std::vector<test::LodClumpSpec> specs = twelveClumpsInARow();
    const std::shared_ptr<StrandSet> groom = test::lodClumpStrands(specs);
    StrandLod lod;
    lod.setSource(groom, "clumpId");
    const LodView view{0, 0, 1.0f, true};
    StrandLodSettings settings;
    settings.replaceThinClumps = false;
    ASSERT_TRUE(lod.update(view, settings).valid);
    const ClumpSet* grouped = &lod.clumps();
    // Without chosen levels here, the later check that the choices were forgotten would pass for
    // nothing.
    ASSERT_NE(grouped->level, std::vector<uint8_t>(12, 255)) << "the update chose levels";

    // The first five clumps alone form a different grouping, which takes the place of the groom's
    // for a while.
    const std::vector<test::LodClumpSpec> fewer(specs.begin(), specs.begin() + 5);
    lod.setSource(test::lodClumpStrands(fewer), "clumpId");
    ASSERT_NE(&lod.clumps(), grouped);
    const uint64_t generation = lod.clumpGeneration();

    // The committed groom: a new object of the same ids, offsets and clump values, moved.
    const std::shared_ptr<StrandSet> committed = test::sameContent(*groom);
    for (Vec3f& p : committed->mutablePoints())
        p.y += 0.5f;
    lod.setSource(committed, "clumpId");
    // The same address shows that the earlier grouping was held on to while another was current.
    EXPECT_EQ(&lod.clumps(), grouped) << "grouped again";
    // The counter follows changes of the current grouping, so it advances even when an earlier one
    // is brought back.
    EXPECT_EQ(lod.clumpGeneration(), generation + 1);
    EXPECT_FALSE(lod.selection().valid);
    // An object without any history serves as the reference for what the returned grouping has to
    // look like.
    StrandLod fresh;
    fresh.setSource(committed, "clumpId");
    EXPECT_EQ(lod.clumps().clumpOffsets, fresh.clumps().clumpOffsets);
    EXPECT_EQ(lod.clumps().order, fresh.clumps().order);
    EXPECT_EQ(lod.clumps().clumpIds, fresh.clumps().clumpIds);
    EXPECT_EQ(lod.clumps().level, fresh.clumps().level);
    EXPECT_EQ(lod.clumps().culled, fresh.clumps().culled);
    EXPECT_EQ(lod.clumps().drawLevel, fresh.clumps().drawLevel);
    EXPECT_EQ(lod.clumps().keptCount, fresh.clumps().keptCount);
    // The strands moved in between, so equal samples show that these were computed from the new
    // points and not brought back with the grouping.
    EXPECT_EQ(lod.clumps().sampleCenters, fresh.clumps().sampleCenters);
    EXPECT_EQ(lod.clumps().sampleSpread, fresh.clumps().sampleSpread);
    // Updated alike, they choose alike (the keys count each object's own generations).
    ASSERT_TRUE(lod.update(view, settings).valid);
    ASSERT_TRUE(fresh.update(view, settings).valid);
    EXPECT_EQ(lod.clumps().level, fresh.clumps().level);
    EXPECT_EQ(lod.clumps().drawLevel, fresh.clumps().drawLevel);
    EXPECT_EQ(lod.clumps().keptCount, fresh.clumps().keptCount);
    for (int32_t range = 0; range < 3; ++range)
        EXPECT_EQ(lod.segmentCount(range), fresh.segmentCount(range)) << range;
}

TEST(StrandLodGrouping, NoStrandsEmptyTheClumps) {
    StrandLod lod;
    EXPECT_EQ(lod.clumps().clumpCount(), 0u);
    lod.setSource(strandsOnALine(30), "clumpId");
    EXPECT_EQ(lod.clumps().clumpCount(), 3u);
    const uint64_t generation = lod.clumpGeneration();
    // A null pointer and a set without strands are treated alike.
    for (const std::shared_ptr<const StrandSet>& empty :
         {std::shared_ptr<const StrandSet>(), std::make_shared<const StrandSet>()}) {
        lod.setSource(empty, "clumpId");
        EXPECT_EQ(lod.clumps().clumpCount(), 0u);
        EXPECT_EQ(lod.clumps().key, 0u);
        EXPECT_TRUE(lod.clumps().order.empty());
        EXPECT_FALSE(lod.selection().valid);
    }
    // Each of the two empty sources advances the counter, although the second finds the clumps
    // already empty.
    EXPECT_EQ(lod.clumpGeneration(), generation + 2);
    // Strands without points: an empty extent, so no bounds.
    auto pointless = std::make_shared<StrandSet>();
    pointless->resetTopology({0, 0});
    // Gives the object real bounds first, so that the zeros below show a reset and not the initial
    // state.
    lod.setSource(strandsOnALine(30), "clumpId");
    EXPECT_GT(lod.radius(), 0.0f);
    lod.setSource(pointless, "clumpId");
    EXPECT_EQ(lod.center(), Vec3f{});
    EXPECT_EQ(lod.radius(), 0.0f);
    // Strands without a root have no grid cell and no channel here, and share one clump.
    EXPECT_EQ(lod.clumps().clumpCount(), 1u);
}

TEST(StrandLodGrouping, ChannelOrGridOverTheRoots) {
    // 1,024 strands on [0, 1]: grid cells of 2 sqrt(64 / 1024) x 1 = 0.5 hold 512, 511 and 1.
    const std::shared_ptr<StrandSet> set = strandsOnALine(1024);
    StrandLod lod;
    lod.setSource(set, "clumpId");
    EXPECT_TRUE(lod.usesClumpAttribute());
    ASSERT_EQ(lod.clumps().clumpCount(), 3u);
    for (int64_t c = 0; c < 3; ++c) {
        EXPECT_EQ(lod.clumps().clumpIds[c], clumpLineId(c, 193));
        // The indices 0 to 1023 taken mod 3 give 0 once more than 1 or 2: 342 + 341 + 341 = 1024.
        EXPECT_EQ(lod.clumps().clumpSize(c), c == 0 ? 342u : 341u);
    }
    EXPECT_EQ(lod.center(), (Vec3f{0.5f, 0.05f, 0.0f}));
    // The radius is half the diagonal of the box, whose sides are 1, 0.1 and 0.
    EXPECT_FLOAT_EQ(lod.radius(), std::sqrt(1.01f) / 2.0f);
    // Strands 0 to 511 lie below x = 0.5, strands 512 to 1022 below 1, and strand 1023 at exactly
    // 1 falls into a third cell.
    const std::vector<uint32_t> gridSizes{512, 511, 1};
    const auto expectGrid = [&](const StrandLod& grid, const char* what) {
        EXPECT_FALSE(grid.usesClumpAttribute()) << what;
        ASSERT_EQ(grid.clumps().clumpCount(), 3u) << what;
        for (int64_t c = 0; c < 3; ++c) {
            // The cell index along x sits from bit 42 upwards in the key. The roots all have y = z
            // = 0, so the other two indices add nothing.
            EXPECT_EQ(grid.clumps().clumpIds[c], clumpLineId(c << 42, 206)) << what;
            EXPECT_EQ(grid.clumps().clumpSize(c), gridSizes[c]) << what;
        }
    };
    StrandLod missing, unnamed, shortened;
    missing.setSource(set, "thickness");
    expectGrid(missing, "missing");
    unnamed.setSource(set, "");
    expectGrid(unnamed, "unnamed");
    const std::shared_ptr<StrandSet> shortChannel = test::sameContent(*set);
    // With one value fewer than there are strands the channel can't be matched to them, so the
    // grid is used instead.
    shortChannel->mutableStrandChannel("clumpId")->pop_back();
    shortened.setSource(shortChannel, "clumpId");
    expectGrid(shortened, "short");
    // The channel's own key differs from the grid's, so switching groups again.
    lod.setSource(test::sameContent(*shortChannel), "clumpId");
    EXPECT_FALSE(lod.usesClumpAttribute());
}

// The grid places each strand by its root, so a set of the same ids and offsets whose roots
// moved groups as a fresh owner groups it; one whose roots stayed keeps its grouping.
TEST(StrandLodGrouping, TheGridGroupsAgainWhenTheRootsMove) {
    const std::shared_ptr<StrandSet> set = strandsOnALine(1024);
    struct Case {
        const char* what;
        std::function<void(StrandSet&)> move;
    };
    const Case cases[] = {
        {"roots reversed, the same bounds",
         [](StrandSet& moved) {
             std::vector<Vec3f>& points = moved.mutablePoints();
             // Even indices are the roots. The loop covers half of the strands, since going on to
             // 1023 would swap each pair back.
             for (uint64_t i = 0; i < 512; ++i)
                 std::swap(points[2 * i], points[2 * (1023 - i)]);
         }},
        {"one root into the next cell, the same bounds",
         [](StrandSet& moved) { moved.mutablePoints()[2 * 10].x = 0.75f; }},
        {"one root past the bounds",
         [](StrandSet& moved) { moved.mutablePoints()[2 * 600].x = -1.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrandLod lod;
        lod.setSource(set, "");
        const std::vector<uint32_t> before = lod.clumps().clumpOffsets;
        const std::shared_ptr<StrandSet> moved = test::sameContent(*set);
        c.move(*moved);
        StrandLod fresh;
        fresh.setSource(moved, "");
        // Offsets do show the difference, as clumps are listed by first appearance. Reversed roots
        // put strand 0 alone in its cell, followed by 511 and 512 strands, so the offsets change
        // from 0, 512, 1023, 1024 to 0, 1, 512, 1024.
        ASSERT_NE(fresh.clumps().clumpOffsets, before) << "the moved roots group otherwise";
        const uint64_t generation = lod.clumpGeneration();
        lod.setSource(moved, "");
        EXPECT_EQ(lod.clumpGeneration(), generation + 1);
        // The key depends on the strands alone and not on what the object grouped before, so two
        // objects agree on it.
        EXPECT_EQ(lod.clumps().key, fresh.clumps().key);
        EXPECT_EQ(lod.clumps().clumpOffsets, fresh.clumps().clumpOffsets);
        EXPECT_EQ(lod.clumps().order, fresh.clumps().order);
        EXPECT_EQ(lod.clumps().clumpIds, fresh.clumps().clumpIds);
    }

    // The tips moved, the roots did not: the grouping and its key stay.
    StrandLod lod;
    // The empty attribute name selects the grid, the mode in which root positions matter for the
    // grouping.
    lod.setSource(set, "");
    const ClumpSet* grouped = &lod.clumps();
    const uint64_t key = grouped->key;
    const uint64_t generation = lod.clumpGeneration();
    const std::shared_ptr<StrandSet> combed = test::sameContent(*set);
    for (uint64_t i = 0; i < 1024; ++i)
        combed->mutablePoints()[2 * i + 1].z += 0.25f;
    lod.setSource(combed, "");
    EXPECT_EQ(&lod.clumps(), grouped);
    EXPECT_EQ(lod.clumps().key, key);
    EXPECT_EQ(lod.clumpGeneration(), generation);
}

TEST(StrandLodGrouping, ValuesRoundHalvesAwayAndStrayValuesShareOneClump) {
    // The first seven values have no usable integer: they are not a number, infinite, or beyond
    // the int64 range of about 9.22e18. The others probe rounding at halves, next to the whole
    // numbers they should join, and 2^62 is a large value that still fits.
    const std::vector<float> values{notANumber, infinite, -infinite, 1e30f, -1e30f, 9.3e18f,
                                    -9.3e18f,   2.5f,     3.0f,      -2.5f, -3.0f,  2.4999f,
                                    2.0f,       0.5f,     1.0f,      -0.5f, -1.0f,  0x1p62f};
    auto set = std::make_shared<StrandSet>();
    for (uint64_t i = 0; i < values.size(); ++i)
        set->addStrand(i, {{static_cast<float>(i), 0, 0}}, {}, {});
    set->addStrandChannel("clumpId", 0.0f) = values;
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const std::vector<uint64_t> ids = clumpIdOfStrands(lod.clumps());
    const uint64_t stray = clumpLineId(INT64_MIN, 193);
    // Opposite signs land together as well: values out of range aren't clamped to either end but
    // share the key INT64_MIN.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(ids[i], stray) << values[i];
    // Pairs a strand with its expected key. 2.5 goes to 3 and -2.5 to -3, where rounding halves to
    // even would give 2 and -2.
    const std::pair<std::size_t, int64_t> rounded[] = {{7, 3},
                                                       {8, 3},
                                                       {9, -3},
                                                       {10, -3},
                                                       {11, 2},
                                                       {12, 2},
                                                       {13, 1},
                                                       {14, 1},
                                                       {15, -1},
                                                       {16, -1},
                                                       {17, int64_t{1} << 62}};
    for (const auto& [strand, key] : rounded)
        EXPECT_EQ(ids[strand], clumpLineId(key, 193)) << values[strand];
    // The stray clump plus the keys 3, -3, 2, 1, -1 and 2^62.
    EXPECT_EQ(lod.clumps().clumpCount(), 7u);
}

TEST(StrandLodGrouping, UnusableFirstPointsAreOneClumpAndLeaveTheGridAlone) {
    // The ids of the undisturbed row, strand by strand, to compare each altered row with.
    const std::vector<uint64_t> plain = [] {
        StrandLod lod;
        lod.setSource(strandsOnALine(1024), "");
        return clumpIdOfStrands(lod.clumps());
    }();
    const uint64_t stray = clumpLineId(INT64_MIN, 206);
    struct Case {
        Vec3f first;
        bool dropped;
    };
    const Case cases[] = {{{notANumber, 0, 0}, false},
                          {{0, notANumber, 0}, false},
                          {{infinite, 0, 0}, false},
                          {{0, 0, -infinite}, false},
                          {{}, true}};
    for (const Case& c : cases) {
        StrandLod lod;
        lod.setSource(strandsOnALine(1024, 300, c.first, c.dropped), "");
        const std::vector<uint64_t> ids = clumpIdOfStrands(lod.clumps());
        // Every strand but 300 keeps its id, which shows that an unusable root doesn't stretch the
        // box the cells are measured from.
        for (uint64_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], i == 300 ? stray : plain[i]) << c.first.x << " at " << i;
        // The three cells of the plain row plus the stray clump.
        EXPECT_EQ(lod.clumps().clumpCount(), 4u);
    }
    // First points so far apart that the box's diagonal overflows: the cell of the last one is
    // not a number, and it joins the stray clump.
    auto wide = strandsOnALine(1024);
    std::vector<Vec3f>& points = wide->mutablePoints();
    points[0] = {-3e38f, 0, 0};
    // The difference of 6e38 between the two ends exceeds the largest float, about 3.4e38, and
    // becomes infinite. Measured from the low end, the other roots stay at finite distances and
    // keep a valid cell.
    points[2 * 1023] = {3e38f, 0, 0};
    StrandLod lod;
    lod.setSource(wide, "");
    const std::vector<uint64_t> ids = clumpIdOfStrands(lod.clumps());
    EXPECT_EQ(ids[1023], stray);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), stray), 1);
}

TEST(StrandLodGrouping, RunsByIdHashThenIndexInFirstAppearanceOrder) {
    auto set = std::make_shared<StrandSet>();
    std::vector<float> clump;
    for (uint64_t i = 0; i < 60; ++i) {
        // Sixty strands share seven ids, so equal hashes are frequent and the index has to break
        // the ties.
        set->addStrand(i % 7, {{0, 0, 0}, {0, 1, 0}}, {}, {});
        clump.push_back(static_cast<float>((i * 5) % 4 + 10));
    }
    set->addStrandChannel("clumpId", 0.0f) = clump;
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const ClumpSet& clumps = lod.clumps();
    ASSERT_EQ(clumps.clumpCount(), 4u);
    const std::vector<uint64_t>& ids = set->ids.get();
    // First appearance: strands 0, 1, 2, 3 hold 10, 11, 12, 13... as (5 i) mod 4.
    const int64_t keys[] = {10, 11, 12, 13};
    for (uint64_t c = 0; c < 4; ++c) {
        EXPECT_EQ(clumps.clumpIds[c], clumpLineId(keys[c], 193));
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < 60; ++i)
            if (clump[i] == static_cast<float>(keys[c]))
                expected.push_back(i);
        // The candidates were added by ascending index and a stable sort keeps that order among
        // equal hashes, which gives the expected tie-break.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](uint32_t a, uint32_t b) { return hashMix(ids[a]) < hashMix(ids[b]); });
        const std::vector<uint32_t> run(clumps.order.begin() + clumps.clumpOffsets[c],
                                        clumps.order.begin() + clumps.clumpOffsets[c + 1]);
        EXPECT_EQ(run, expected) << c;
    }
}

TEST(StrandLodSamples, SampleCountFromTheFirst64StrandsOfTheRun) {
    // 80 strands of one clump; by run order the first 64 have 4 points except one of 6, the
    // rest 9.
    std::vector<uint32_t> ranked(80);
    std::iota(ranked.begin(), ranked.end(), 0u);
    // Ranks the strands as the run will, by the hash of their ids, so the point counts can be set
    // by place in the run and not by strand index.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](uint32_t a, uint32_t b) { return hashMix(2000 + a) < hashMix(2000 + b); });
    std::vector<uint64_t> counts(80, 4);
    // If these later strands were looked at, the sample count would be 9 instead of 6.
    for (uint32_t r = 64; r < 80; ++r)
        counts[ranked[r]] = 9;
    // The longest strand among the first 64 sets the count, even when it is the only one of its
    // length.
    counts[ranked[10]] = 6;
    auto set = std::make_shared<StrandSet>();
    for (uint32_t i = 0; i < 80; ++i)
        set->addStrand(2000 + i, std::vector<Vec3f>(counts[i], Vec3f{}), {}, {});
    StrandLod lod;
    // All points are at the origin, so the grid has a box without extent and still yields one
    // clump.
    lod.setSource(set, "");
    ASSERT_EQ(lod.clumps().clumpCount(), 1u);
    EXPECT_EQ(lod.clumps().sampleOffsets, (std::vector<uint32_t>{0, 6}));
    EXPECT_EQ(lod.clumps().sampleCenters.size(), 6u);
}

TEST(StrandLodSamples, MeanCurveSpreadWidthAndReach) {
    auto set = std::make_shared<StrandSet>();
    // The four strands stand at the corners of a square around the y axis, so their offsets cancel
    // and the mean curve is the axis itself.
    const float signs[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    const float widths[4] = {0.01f, 0.02f, 0.03f, 0.06f};
    for (int k = 0; k < 4; ++k) {
        std::vector<Vec3f> points;
        for (int j = 0; j < 3; ++j)
            points.push_back({signs[k][0], static_cast<float>(j), signs[k][1]});
        set->addStrand(10 + k, points, std::vector<float>(3, widths[k]), {});
    }
    // A strand without points belongs to the first clump but has no part in its means: the width
    // stays 0.12 / 4 = 0.03 and doesn't fall to 0.12 / 5.
    set->addStrand(20, {}, {}, {});
    // The second clump: 2 and 5 points, the short strand resampled at 0, 0, 1, 1, 1.
    set->addStrand(30, {{10, 0, 0}, {10, 4, 0}}, {0.1f, 0.3f}, {});
    set->addStrand(31, {{12, 0, 0}, {12, 1, 0}, {12, 2, 0}, {12, 3, 0}, {12, 4, 0}},
                   std::vector<float>(5, 0.2f), {});
    set->addStrandChannel("clumpId", 0.0f) = {0, 0, 0, 0, 0, 1, 1};
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const ClumpSet& clumps = lod.clumps();
    // The middle of the box around the points of both clumps: x from -1 to 12, y from 0 to 4, z
    // from -1 to 1.
    const Vec3f center{5.5f, 2.0f, 0.0f};
    EXPECT_EQ(lod.center(), center);
    ASSERT_EQ(clumps.sampleOffsets, (std::vector<uint32_t>{0, 3, 8}));
    for (int k = 0; k < 3; ++k) {
        const Vec3f mean{0.0f, static_cast<float>(k), 0.0f};
        EXPECT_EQ(clumps.sampleCenters[k], mean) << k;
        // Spread is the square root of half the mean squared distance to the mean point. Each
        // corner is sqrt(2) away, so it is sqrt(2 / 2) = 1.
        EXPECT_FLOAT_EQ(clumps.sampleSpread[k], 1.0f) << k;
        EXPECT_FLOAT_EQ(clumps.sampleWidth[k], 0.03f) << k;
        // Reach bounds a sample as seen from the centre of the set: its distance plus twice the
        // spread.
        EXPECT_FLOAT_EQ(clumps.sampleReach[k], length(mean - center) + 2.0f) << k;
    }
    // The short strand contributes y = 0, 0, 4, 4, 4 and the long one 0, 1, 2, 3, 4. At the third
    // sample the mean is 3 and both are 1 away in x and in y, so the spread is sqrt(2 / 2) = 1.
    const float y[5] = {0.0f, 0.5f, 3.0f, 3.5f, 4.0f};
    const float spread[5] = {std::sqrt(0.5f), std::sqrt(0.625f), 1.0f, std::sqrt(0.625f),
                             std::sqrt(0.5f)};
    // Widths are resampled with the same indices as the points: 0.1, 0.1, 0.3, 0.3, 0.3 averaged
    // with 0.2.
    const float width[5] = {0.15f, 0.15f, 0.25f, 0.25f, 0.25f};
    for (int k = 0; k < 5; ++k) {
        const Vec3f mean{11.0f, y[k], 0.0f};
        EXPECT_EQ(clumps.sampleCenters[3 + k], mean) << k;
        EXPECT_FLOAT_EQ(clumps.sampleSpread[3 + k], spread[k]) << k;
        EXPECT_FLOAT_EQ(clumps.sampleWidth[3 + k], width[k]) << k;
        EXPECT_FLOAT_EQ(clumps.sampleReach[3 + k], length(mean - center) + 2.0f * spread[k]) << k;
    }
    // Without one width per point the widths are 0.
    const std::shared_ptr<StrandSet> bare = test::sameContent(*set);
    // One missing entry makes the whole width array unusable, not just the last strand's part of
    // it.
    bare->widths.mutate(bare->arrayMutex).pop_back();
    lod.setSource(bare, "clumpId");
    EXPECT_EQ(lod.clumps().sampleWidth, std::vector<float>(8, 0.0f));
    // Positions alone determine the spread, so it survives without widths; index 5 is the third
    // sample of the second clump.
    EXPECT_FLOAT_EQ(lod.clumps().sampleSpread[5], 1.0f);
}

} // namespace
} // namespace velloran
