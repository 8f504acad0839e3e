/*
 * Runs the strand level of detail at several thread counts and expects the same grouping,
 * selections, masks, indices and clump lines. One helper zooms a camera towards the strands and
 * records what each view gives, another compares two such records. The later tests look at the
 * grouping alone: first its key and order at one, two and eight threads, then whether a grouping
 * prepared ahead is taken up by the next source. The tests on thread counts change a shared
 * setting and restore it from the environment before they check.
 */
#include "display/StrandColors.h"
#include "display/StrandLod.h"
#include "display/strandLodView.h"
#include "displayFixtures.h"
#include "lodFixtures.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace velloran {
namespace {

// Everything a level-of-detail owner reads, over a zoom from far to near.
struct LodOutputs {
    std::vector<uint32_t> order, sampleOffsets;
    std::vector<uint64_t> clumpIds;
    std::vector<Vec3f> centers;
    std::vector<float> spread, reach;
    // From here on the vectors hold one entry per view, in zoom order, so index v means the same
    // view in each of them.
    std::vector<LodSelection> selections;
    std::vector<std::vector<uint8_t>> thinMasks;
    std::vector<std::vector<uint32_t>> indices;
    std::vector<LodRangeOffsets> offsets;
    std::vector<std::vector<Vec3f>> linePoints;
    std::vector<std::vector<float>> lineWidths, lineColors;
    std::vector<uint64_t> colorKeys;
};

// Groups the set by the clump attribute, or with an empty attribute name by the grid, copies the
// grouping, then records five views. The thread count is the caller's business and must be set
// before the call.
LodOutputs runLod(const std::shared_ptr<const StrandSet>& set, bool channel) {
    LodOutputs out;
    StrandLod lod;
    lod.setSource(set, channel ? lodClumpAttribute : "");
    out.order = lod.clumps().order;
    out.sampleOffsets = lod.clumps().sampleOffsets;
    out.clumpIds = lod.clumps().clumpIds;
    out.centers = lod.clumps().sampleCenters;
    out.spread = lod.clumps().sampleSpread;
    out.reach = lod.clumps().sampleReach;
    StrandColors colors;
    colors.strands = set;
    // Red repeats after 997 strands: strand 0 has 0, strand 996 has 0.996 and strand 997 has 0
    // again. Neighbouring strands so differ in colour, and a clump line colour mixed from the
    // wrong strands can show.
    for (uint64_t i = 0; i < set->strandCount(); ++i)
        colors.colors.push_back({0.001f * static_cast<float>(i % 997), 0.2f, 0.7f});
    // A fixed key gives both runs the same input, so a difference in the line colour keys comes
    // from the level of detail.
    colors.key = 9;
    LodView view;
    // The order matters, as each view is made from the one before it. The step from 4 to 3.9 is a
    // small move, the others are large ones.
    for (const float distance : {30.0f, 8.0f, 4.0f, 3.9f, 2.5f}) {
        const Vec3f target = lod.center();
        // The direction has length 1 to within rounding (0.09 + 0.16 + 0.75), so the eye lies at
        // the given distance from the centre; at 30 it is offset by 9, 12 and 25.98.
        const Vec3f eye = target + Vec3f{0.3f * distance, 0.4f * distance, 0.866f * distance};
        view = strandLodView(eye, target - eye, 1000.0f, false, lod.center(), target, view);
        // The update comes first, since the mask, indices and clump lines read below are to belong
        // to this view.
        out.selections.push_back(lod.update(view, StrandLodSettings{}));
        out.thinMasks.push_back(lod.thinMask());
        // The entry is added first, so that lineIndices has an element of this view to fill
        // through the reference.
        out.offsets.emplace_back();
        out.indices.push_back(lod.lineIndices(out.offsets.back()));
        const std::shared_ptr<const StrandSet> lines = lod.clumpLines();
        const std::shared_ptr<const StrandColors> lineColors = lod.clumpLineColors(colors);
        // Without clump lines there is no object to read; an empty vector, or key 0, keeps one
        // entry per view.
        out.linePoints.push_back(lines ? lines->points.get() : std::vector<Vec3f>{});
        out.lineWidths.push_back(lines ? lines->widths.get() : std::vector<float>{});
        out.lineColors.push_back(lineColors ? lineColors->pointColors() : std::vector<float>{});
        out.colorKeys.push_back(lineColors ? lineColors->key : 0);
    }
    return out;
}

// Compares floats as bytes, since == takes 0 and -0 as equal and a NaN as unlike itself.
void expectSameOutputs(const LodOutputs& one, const LodOutputs& eight) {
    EXPECT_EQ(one.order, eight.order);
    EXPECT_EQ(one.sampleOffsets, eight.sampleOffsets);
    EXPECT_EQ(one.clumpIds, eight.clumpIds);
    EXPECT_TRUE(test::sameBytes(one.centers, eight.centers));
    EXPECT_TRUE(test::sameBytes(one.spread, eight.spread));
    EXPECT_TRUE(test::sameBytes(one.reach, eight.reach));
    // One size check covers all the vectors indexed by v, because runLod adds one entry to each of
    // them per view.
    ASSERT_EQ(one.selections.size(), eight.selections.size());
    for (std::size_t v = 0; v < one.selections.size(); ++v) {
        const LodSelection& a = one.selections[v];
        const LodSelection& b = eight.selections[v];
        EXPECT_EQ(a.valid, b.valid) << v;
        EXPECT_EQ(a.key, b.key) << v;
        EXPECT_EQ(a.clumpLineKey, b.clumpLineKey) << v;
        EXPECT_EQ(a.view, b.view) << v;
        EXPECT_EQ(a.levels, b.levels) << v;
        EXPECT_EQ(a.clumpLines, b.clumpLines) << v;
        EXPECT_EQ(a.drawnStrands, b.drawnStrands) << v;
        EXPECT_EQ(a.thinSegments, b.thinSegments) << v;
        EXPECT_EQ(a.segmentCounts, b.segmentCounts) << v;
        EXPECT_EQ(one.thinMasks[v], eight.thinMasks[v]) << v;
        EXPECT_EQ(one.offsets[v], eight.offsets[v]) << v;
        EXPECT_TRUE(test::sameBytes(one.indices[v], eight.indices[v])) << v;
        EXPECT_TRUE(test::sameBytes(one.linePoints[v], eight.linePoints[v])) << v;
        EXPECT_TRUE(test::sameBytes(one.lineWidths[v], eight.lineWidths[v])) << v;
        EXPECT_TRUE(test::sameBytes(one.lineColors[v], eight.lineColors[v])) << v;
        EXPECT_EQ(one.colorKeys[v], eight.colorKeys[v]) << v;
    }
}

TEST(ConcurrentStrandLod, ByteIdenticalAtOneAndEightThreads) {
    for (const bool channel : {true, false}) {
        const std::shared_ptr<const StrandSet> set = test::thousandClumps(channel);
        ASSERT_GT(set->strandCount(), 200000u);
        setThreadCount(1);
        const LodOutputs one = runLod(set, channel);
        setThreadCount(8);
        const LodOutputs eight = runLod(set, channel);
        setThreadCount(threadCountFromEnvironment());
        SCOPED_TRACE(channel ? "clumpId" : "grid");
        expectSameOutputs(one, eight);
        // The zoom covers replaced, thinned and split clumps.
        bool replaced = false, thin = false, thinned = false;
        // Two equal runs prove little if no clump changes its level. Each condition has to hold in
        // at least one of the five views; the last wants a valid selection that draws fewer than
        // half of the source strands.
        for (const LodSelection& s : one.selections) {
            replaced = replaced || !s.clumpLines.empty();
            thin = thin || s.thinSegments > 0;
            thinned = thinned || (s.valid && s.drawnStrands < s.sourceStrands / 2);
        }
        EXPECT_TRUE(replaced && thin && thinned);
    }
}

// The grouping key reads every clump value or root in fixed blocks on the pool.
TEST(ConcurrentStrandLod, TheGroupingAndItsKeyAreTheSameAtOneTwoAndEightThreads) {
    for (const bool channel : {true, false}) {
        SCOPED_TRACE(channel ? "clumpId" : "grid");
        const std::shared_ptr<const StrandSet> set = test::thousandClumps(channel);
        std::vector<uint64_t> keys;
        std::vector<std::vector<uint32_t>> orders;
        for (const std::size_t threads : {1, 2, 8}) {
            setThreadCount(threads);
            // A new object for each count, so no grouping is carried over from the run before.
            StrandLod lod;
            lod.setSource(set, channel ? lodClumpAttribute : "");
            keys.push_back(lod.clumps().key);
            orders.push_back(lod.clumps().order);
        }
        setThreadCount(threadCountFromEnvironment());
        // Run 0, with one thread, is the reference, so the comparison starts at 1.
        for (std::size_t run = 1; run < keys.size(); ++run) {
            EXPECT_EQ(keys[run], keys[0]) << run;
            EXPECT_EQ(orders[run], orders[0]) << run;
        }
    }
}

// A stroke shows its preview while the groom waits; the groom its commit shows, a new object of
// the same ids, offsets and clump values, takes the grouping made ahead on a thread of its own,
// as it takes back a previous one, unless the grid groups it by roots that lie elsewhere.
TEST(ConcurrentStrandLod, TheGroomACommitShowsTakesTheGroupingMadeAhead) {
    // Fine enough for the grid to group by where the roots lie: 25,600 strands.
    std::vector<test::LodClumpSpec> specs(400);
    // Lays 400 clumps of 64 strands with 5 points on a 20 by 20 square, 0.1 apart. Clump 45 goes
    // to x 0.5 and z 0.2, from the remainder and the whole part of 45 / 20.
    for (uint32_t c = 0; c < specs.size(); ++c)
        specs[c] = {64,
                    5,
                    0.002f,
                    0.0005f,
                    {0.1f * static_cast<float>(c % 20), 0, 0.1f * static_cast<float>(c / 20)}};
    // Five clumps serve as the source shown before the commit, so that the object already holds
    // another grouping.
    const std::vector<test::LodClumpSpec> fewer(specs.begin(), specs.begin() + 5);
    for (const bool channel : {false, true}) {
        SCOPED_TRACE(channel ? "clumpId" : "grid");
        const std::string attribute = channel ? lodClumpAttribute : "";
        const std::shared_ptr<const StrandSet> groom = test::lodClumpStrands(specs, channel);
        const uint64_t n = groom->strandCount();
        // Each strand of rootsMoved has the points of another, 37 clumps on: its roots lie
        // elsewhere, its ids, offsets and clump values do not.
        const std::shared_ptr<StrandSet> rootsMoved = test::sameContent(*groom);
        // The shift is 64 * 37 + 5 = 2373 strands, and the remainder wraps it at the end: strand 0
        // gets the points of strand 2373, strand 23227 those of strand 0. The roots as a whole
        // stay the same and only change owners. Reading from groom rather than from the copy keeps
        // points already overwritten out of it.
        for (uint64_t i = 0; i < n; ++i)
            std::copy_n(groom->points.get().begin() +
                            5 * static_cast<int64_t>((i + 64 * 37 + 5) % n),
                        5, rootsMoved->mutablePoints().begin() + 5 * static_cast<int64_t>(i));
        // The tips of combed moved, its roots did not.
        const std::shared_ptr<StrandSet> combed = test::sameContent(*groom);
        // Point 0 is the root and is left out; points 1 to 4 move by 0.01 to 0.04 in x.
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t j = 1; j < 5; ++j)
                combed->mutablePoints()[5 * i + j].x += 0.01f * static_cast<float>(j);
        StrandLod groomFresh;
        groomFresh.setSource(groom, attribute);

        struct Commit {
            const char* what;
            std::shared_ptr<const StrandSet> strands;
            bool groupedAsTheGroom;
        };
        // Moved roots matter to the grid alone. Grouped by the clump attribute, the strands keep
        // their clump values, so the groom's grouping still fits and the flag equals channel.
        const Commit commits[] = {{"combed", combed, true}, {"roots moved", rootsMoved, channel}};
        for (const Commit& commit : commits) {
            SCOPED_TRACE(commit.what);
            StrandLod commitFresh;
            commitFresh.setSource(commit.strands, attribute);
            // If the moved roots happened to give the groom's order, the checks below could not
            // tell a grouping wrongly taken over from a fresh one.
            if (!commit.groupedAsTheGroom) {
                ASSERT_NE(groomFresh.clumps().order, commitFresh.clumps().order)
                    << "the commit's own roots group otherwise";
            }
            StrandLod lod;
            lod.setSource(test::lodClumpStrands(fewer, channel), attribute);
            lod.groupAhead(groom, attribute);
            // Read after groupAhead and before setSource, so the difference of one belongs to the
            // change of source alone, whether the grouping is taken over or made anew.
            const uint64_t generation = lod.clumpGeneration();
            lod.setSource(commit.strands, attribute);
            EXPECT_EQ(lod.clumpGeneration(), generation + 1);
            // A selection belongs to the source it was made from, so none is valid until the next
            // update.
            EXPECT_FALSE(lod.selection().valid);
            const ClumpSet& grouped = lod.clumps();
            const ClumpSet& expected =
                commit.groupedAsTheGroom ? groomFresh.clumps() : commitFresh.clumps();
            // The key must describe the commit's own strands in both cases. It equals the groom's
            // just where the groom's grouping applies, which is what lets one stand for the other.
            EXPECT_EQ(grouped.key, commitFresh.clumps().key);
            EXPECT_EQ(grouped.key == groomFresh.clumps().key, commit.groupedAsTheGroom);
            EXPECT_EQ(grouped.clumpOffsets, expected.clumpOffsets);
            EXPECT_EQ(grouped.order, expected.order);
            EXPECT_EQ(grouped.clumpIds, expected.clumpIds);
            EXPECT_EQ(grouped.level, expected.level);
            EXPECT_EQ(grouped.culled, expected.culled);
            EXPECT_EQ(grouped.drawLevel, expected.drawLevel);
            EXPECT_EQ(grouped.keptCount, expected.keptCount);
            // Whichever grouping it takes, the samples are the commit's own.
            EXPECT_TRUE(test::sameBytes(grouped.sampleCenters, commitFresh.clumps().sampleCenters));
        }

        // A set grouped ahead that does not come leaves a fresh grouping to the one that does.
        StrandLod other;
        other.setSource(test::lodClumpStrands(fewer, channel), attribute);
        other.groupAhead(groom, attribute);
        // Leaves out the first two clumps, so 398 clumps with 25,472 strands arrive instead of the
        // 25,600 grouped ahead.
        const std::shared_ptr<const StrandSet> elsewhere =
            test::lodClumpStrands({specs.begin() + 2, specs.end()}, channel);
        other.setSource(elsewhere, attribute);
        StrandLod elsewhereFresh;
        elsewhereFresh.setSource(elsewhere, attribute);
        EXPECT_EQ(other.clumps().order, elsewhereFresh.clumps().order);
        EXPECT_EQ(other.clumps().clumpIds, elsewhereFresh.clumps().clumpIds);

        // One that goes while it groups ahead waits for the grouping.
        {
            // No setSource follows to collect the grouping, and the test keeps no reference to the
            // set it passes. The closing brace destroys the object at once, possibly while the
            // work still runs; the test passes if this ends without a crash or a hang.
            StrandLod gone;
            gone.setSource(test::lodClumpStrands(fewer, channel), attribute);
            gone.groupAhead(test::lodClumpStrands(specs, channel), attribute);
        }
    }
}

} // namespace
} // namespace velloran
