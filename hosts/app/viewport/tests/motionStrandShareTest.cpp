// How many of the strands a moving view draws, by what its segments cost.
#include "app/viewport/motionStrandShare.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran::app {
namespace {

TEST(MotionStrandShare, HalvesWhileTheMotionsSegmentsWouldCostMoreThanTheBudget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        uint64_t wholeSegments;
        double msPerSegment;
        float largest;
        double budgetMs;
        float share;
    } cases[] = {
        {100'000, 1e-3, 0.5f, 0.0, 0.5f},         // no budget
        {100'000, 0.0, 0.5f, 20.0, 0.5f},         // no cost known
        {100'000, nan, 0.5f, 20.0, 0.5f},         // nor a cost that is not a number
        {80'000, 5e-4, 0.5f, 20.0, 0.5f},         // 20 ms: within the budget
        {80'001, 5e-4, 0.5f, 20.0, 0.25f},        // just past it
        {200'000, 1e-3, 0.5f, 30.0, 0.125f},      // 100 ms at a half, 25 at an eighth
        {10'000'000, 1e-3, 0.5f, 20.0, 0.03125f}, // at most four halvings
        {0, 1e-3, 0.5f, 20.0, 0.5f},              // nothing to draw
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(motionStrandShare(c.wholeSegments, c.msPerSegment, c.largest, c.budgetMs),
                        c.share)
            << c.wholeSegments << " segments at " << c.msPerSegment << " ms, largest " << c.largest
            << ", budget " << c.budgetMs << " ms";
}

} // namespace
} // namespace velloran::app
