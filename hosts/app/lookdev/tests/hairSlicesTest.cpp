#include "app/lookdev/hairSlices.h"

#include "app/lookdev/HairBuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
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

TEST(HairDrawCuts, CutsTrianglesAtWholeTrianglesAndEndsAtTheCount) {
    const std::vector<uint32_t> triangles(30, 1u);
    EXPECT_EQ(hairDrawCuts(triangles, false, 2), (std::vector<uint32_t>{0, 12, 24, 30}));
    EXPECT_EQ(hairDrawCuts(triangles, false, 5), (std::vector<uint32_t>{0, 30}));
    for (const uint32_t cut : hairDrawCuts(triangles, false, 1))
        EXPECT_EQ(cut % 3, 0u);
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

} // namespace
} // namespace velloran::app
