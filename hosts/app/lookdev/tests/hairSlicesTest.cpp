#include "app/lookdev/hairSlices.h"

#include "app/lookdev/HairBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

constexpr uint32_t R = hairStripRestart;

TEST(HairDrawCuts, CutsStripsRightAfterEveryNthRestart) {
    // Three strands of 2, 3 and 2 points: 4, 6 and 4 indices, each ended by a restart.
    const std::vector<uint32_t> strips{0, 1, 2, 3, R, 4, 5, 6, 7, 8, 9, R, 10, 11, 12, 13, R};
    struct Case {
        uint32_t strandsPerCut;
        std::vector<uint32_t> cuts;
    };
    for (const Case& c : {Case{1, {0, 5, 12, 17}}, Case{2, {0, 12, 17}}, Case{3, {0, 17}},
                          Case{9, {0, 17}}, Case{0, {0, 5, 12, 17}}}) {
        SCOPED_TRACE(c.strandsPerCut);
        const std::vector<uint32_t> cuts = hairDrawCuts(strips, true, c.strandsPerCut);
        EXPECT_EQ(cuts, c.cuts);
        for (size_t k = 1; k + 1 < cuts.size(); ++k)
            EXPECT_EQ(strips[cuts[k] - 1], R) << "cut " << k << " is not after a restart";
    }
}

// The triangle list of strands with these point counts, as the hair buffers write it: two
// triangles a segment over the strand's two vertices a point.
std::vector<uint32_t> triangleList(const std::vector<uint32_t>& pointCounts) {
    std::vector<uint32_t> indices;
    uint32_t first = 0;
    for (const uint32_t n : pointCounts) {
        for (uint32_t j = 0; j + 1 < n; ++j) {
            const uint32_t v = 2 * (first + j);
            indices.insert(indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
        }
        first += n;
    }
    return indices;
}

TEST(HairDrawCuts, CutsTrianglesAtStrandStartsAndEndsAtTheCount) {
    // Strands of 3, 2, 1 (no triangles) and 4 points start at 0, 12 and 18.
    const std::vector<uint32_t> triangles = triangleList({3, 2, 1, 4});
    ASSERT_EQ(triangles.size(), 36u);
    EXPECT_EQ(hairDrawCuts(triangles, false, 1), (std::vector<uint32_t>{0, 12, 18, 36}));
    EXPECT_EQ(hairDrawCuts(triangles, false, 2), (std::vector<uint32_t>{0, 18, 36}));
    EXPECT_EQ(hairDrawCuts(triangles, false, 3), (std::vector<uint32_t>{0, 36}));
    EXPECT_EQ(hairDrawCuts(triangles, false, 0), hairDrawCuts(triangles, false, 1));
    // Long strands are cut as often as strips are: once every strandsPerCut strands.
    const std::vector<uint32_t> counts(64, 20);
    EXPECT_EQ(hairDrawCuts(triangleList(counts), false, 32),
              (std::vector<uint32_t>{0, 32 * 19 * 6, 64 * 19 * 6}));
    EXPECT_EQ(hairDrawCuts({}, true, 4), (std::vector<uint32_t>{0}));
    EXPECT_EQ(hairDrawCuts({}, false, 4), (std::vector<uint32_t>{0}));
}

TEST(NextSliceSize, ScalesTowardsTheTargetHalvingAtOnceAndGrowingByAQuarter) {
    struct Case {
        int size;
        double measuredMs;
        double targetMs;
        int intervals;
        int expected;
    };
    for (const Case& c : {
             Case{10, 35.0, 35.0, 100, 10}, // on target
             Case{10, 70.0, 35.0, 100, 5},  // twice too long: half
             Case{10, 700.0, 35.0, 100, 5}, // far too long: still half a step
             Case{10, 1.0, 35.0, 100, 13},  // far too short: a quarter more, 12.5 rounded up
             Case{10, 30.0, 35.0, 100, 12}, // 11.67
             Case{10, 34.0, 35.0, 100, 11}, // 10.29, but one more at least
             Case{1, 1.0, 35.0, 100, 2},    // one more at least
             Case{90, 1.0, 35.0, 100, 100}, // never past the draw
             Case{1, 900.0, 35.0, 100, 1},  // never below one interval
             Case{7, 0.0, 35.0, 100, 7},    // nothing measured
             Case{170, -1.0, 35.0, 100, 100},
             Case{0, 0.0, 35.0, 0, 1},
         }) {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.measuredMs << " ms");
        EXPECT_EQ(nextSliceSize(c.size, c.measuredMs, c.targetMs, c.intervals), c.expected);
    }
}

TEST(SliceEndWithin, KnownCostlyIntervalsEndTheSliceBeforeItPassesItsTimeAndUnknownOnesLeaveIt) {
    // A cheap run, then a few strands near the camera.
    const std::vector<float> ms{0.2f, 0.2f, 0.2f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 0.0f, 0.0f};
    struct Case {
        std::size_t from;
        std::size_t to;
        double targetMs;
        std::size_t expected;
    };
    for (const Case& c : {
             Case{0, 3, 35.0, 3},   // all cheap
             Case{0, 8, 35.0, 6},   // 0.6 + 9 * 3 = 27.6, the fourth costly one passes 35
             Case{3, 8, 35.0, 6},   // three costly ones
             Case{3, 8, 5.0, 4},    // one at least, even past the time
             Case{6, 10, 35.0, 10}, // unmeasured intervals ahead: as asked
             Case{0, 11, 35.0, 11}, // past the table: as asked
             Case{0, 8, 0.0, 8},    // no time to keep
         }) {
        SCOPED_TRACE(testing::Message() << c.from << "-" << c.to << " within " << c.targetMs);
        EXPECT_EQ(sliceEndWithin(ms, c.from, c.to, c.targetMs), c.expected);
    }
}

TEST(PlannedSliceEnd, TakesTheSizeUnlessKnownCostsEndItAndThenTheSizeIsWhatItHolds) {
    const std::vector<float> ms{1.0f, 1.0f, 30.0f, 0.0f, 0.0f, 0.0f};
    const struct {
        std::size_t from;
        int size;
        std::size_t end;
        int sizeAfter;
    } cases[] = {
        {0, 2, 2, 2}, // within the target: the size as asked
        {0, 5, 2, 2}, // the costly interval would pass 20 ms: the slice ends before it
        {2, 3, 5, 3}, // it starts the slice, and unmeasured ones follow it
        {4, 9, 6, 9}, // never past the last interval; the size stays for the next sample
        {3, 0, 4, 0}, // one interval at least
    };
    for (const auto& c : cases) {
        int size = c.size;
        EXPECT_EQ(plannedSliceEnd(ms, ms.size(), c.from, size, 20.0), c.end)
            << c.from << "+" << c.size;
        EXPECT_EQ(size, c.sizeAfter) << c.from << "+" << c.size;
    }
}

TEST(NewViewSliceSize, PlansAtTwiceTheLastViewsMeanNeverAboveTheSize) {
    const std::vector<float> measured{0.5f, 0.5f, 1.5f, 1.5f}; // a mean of 1 ms
    const std::vector<float> partly{0.0f, 2.0f, 0.0f, 2.0f};   // 2 ms where measured
    const std::vector<float> none(4, 0.0f);
    const struct {
        const std::vector<float>* ms;
        int size;
        double targetMs;
        int expected;
    } cases[] = {
        {&measured, 100, 35.0, 17}, // 35 / 2, rounded down
        {&measured, 10, 35.0, 10},  // never above the size
        {&partly, 100, 35.0, 8},    // unmeasured intervals count for nothing
        {&none, 100, 35.0, 100},    // nothing measured: the size
        {&measured, 100, 0.0, 100}, // no time to keep
        {&measured, 100, 0.5, 1},   // one interval at least
    };
    for (const auto& c : cases)
        EXPECT_EQ(newViewSliceSize(*c.ms, c.size, c.targetMs), c.expected)
            << c.size << " within " << c.targetMs;
}

TEST(NoteIntervalCosts, EachIntervalKeepsTheMostItWasFoundToCost) {
    std::vector<float> ms{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    noteIntervalCosts(ms, 0, 4, 8.0); // the mean of a first slice
    EXPECT_EQ(ms, (std::vector<float>{2.0f, 2.0f, 2.0f, 2.0f, 0.0f, 0.0f}));
    noteIntervalCosts(ms, 1, 2, 9.0); // a narrower slice finds one of them costly
    EXPECT_EQ(ms, (std::vector<float>{2.0f, 9.0f, 2.0f, 2.0f, 0.0f, 0.0f}));
    noteIntervalCosts(ms, 0, 6, 6.0); // a wider, cheaper mean lowers nothing
    EXPECT_EQ(ms, (std::vector<float>{2.0f, 9.0f, 2.0f, 2.0f, 1.0f, 1.0f}));
    const std::vector<float> kept = ms;
    for (const auto& [from, to, measured] :
         {std::tuple<std::size_t, std::size_t, double>{2, 7, 50.0},
          {3, 3, 50.0},
          {0, 2, 0.0},
          {0, 2, -1.0}}) {
        noteIntervalCosts(ms, from, to, measured);
        EXPECT_EQ(ms, kept) << from << "-" << to << " at " << measured << " ms";
    }
}

// A sample of the sample groom after an orbit, as its slices meet it on llvmpipe: 5300 strands
// at a hundredth of a millisecond, three runs of strands near the camera at 8 ms each, and each
// slice timed 30 % over or under its cost in turn. The slices of a sample are planned as the
// renderer plans them; after a few samples none holds the window past 50 ms.
TEST(RefineSlices, AFewCostlyStrandsNearTheCameraEndUpInSlicesOfTheirOwn) {
    std::vector<double> strandMs(5300, 0.01);
    for (const auto& [first, end] : {std::pair{297, 313}, {330, 341}, {356, 365}})
        std::fill(strandMs.begin() + first, strandMs.begin() + end, 8.0);
    std::vector<double> intervalCost;
    for (std::size_t s = 0; s < strandMs.size(); s += hairCutStrands)
        intervalCost.push_back(std::accumulate(
            strandMs.begin() + std::ptrdiff_t(s),
            strandMs.begin() + std::ptrdiff_t(std::min(strandMs.size(), s + hairCutStrands)), 0.0));
    const std::size_t intervals = intervalCost.size();
    const double targetMs = 35.0;
    std::vector<float> ms(intervals, 0.0f);
    int size = 2;
    bool over = false;
    std::vector<double> longest;
    for (int sample = 0; sample < 10; ++sample) {
        double worst = 0.0;
        for (std::size_t from = 0; from < intervals;) {
            const std::size_t to = plannedSliceEnd(ms, intervals, from, size, targetMs);
            over = !over;
            const double measured =
                std::accumulate(intervalCost.begin() + std::ptrdiff_t(from),
                                intervalCost.begin() + std::ptrdiff_t(to), 0.0) *
                (over ? 1.3 : 0.7);
            worst = std::max(worst, measured);
            noteIntervalCosts(ms, from, to, measured);
            size = nextSliceSize(size, measured, targetMs, int(intervals));
            from = to;
        }
        longest.push_back(worst);
    }
    EXPECT_GT(longest.front(), 100.0) << "the first sample meets them unknown";
    for (std::size_t sample = 5; sample < longest.size(); ++sample)
        EXPECT_LE(longest[sample], 50.0) << "sample " << sample;
}

} // namespace
} // namespace velloran::app
