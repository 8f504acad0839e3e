/*
 * Builds straight strands of known lengths and checks which length guardLengthThreshold picks for
 * a given share of guards. Expected values go through quantizeRelative with the same scale as the
 * call, so exact comparison works. The second test covers the scale and the "_preview" channel,
 * which takes strands out of the ranking.
 */
#include "operators/look/guardLengthThreshold.h"

#include "operatorFixtures.h"
#include "operators/quantizeRelative.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// Two-point strands of these lengths along y.
std::shared_ptr<StrandSet> strandsOfLengths(const std::vector<float>& lengths) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < lengths.size(); ++i)
        strands->addStrand(i + 1, {{0, 0, 0}, {0, lengths[i], 0}}, {}, {});
    return strands;
}

TEST(guardLengthThreshold, PicksTheKthShortestShownLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> lengths;
        float guards;
        float expected;
    };
    // Sorted, the first case is 1, 2, 3, 4; a share of 0.5 puts the two longest at or above the
    // threshold, so it is 3. A share of 0 gives infinity, which no finite length reaches. NaN
    // ranks after the numbers and still counts: 2, 3, 4, NaN gives 4.
    const Case cases[] = {
        {{4, 1, 3, 2}, 0.5f, quantizeRelative(3.0f, 1.0)},
        {{4, 1, 3, 2}, 1.0f, quantizeRelative(1.0f, 1.0)},
        {{4, 1, 3, 2}, 0.0f, inf},
        {{4, nan, 3, 2}, 0.5f, quantizeRelative(4.0f, 1.0)},
        {{nan, 1, nan, 2, 5}, 0.6f, quantizeRelative(2.0f, 1.0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guardLengthThreshold(*strandsOfLengths(c.lengths), c.guards, 1.0), c.expected)
            << c.guards;
}

TEST(guardLengthThreshold, SnapsRelativeToTheScaleAndSkipsHiddenStrands) {
    auto strands = strandsOfLengths({4, 1, 3, 2});
    EXPECT_EQ(guardLengthThreshold(*strands, 0.5f, 2.0), quantizeRelative(3.0f, 2.0));
    std::vector<float>& preview = strands->addStrandChannel("_preview", 1.0f);
    // Hides the strand of length 3, the threshold found just above, so the answer has to move.
    preview[2] = 0.0f;
    EXPECT_EQ(guardLengthThreshold(*strands, 0.5f, 1.0), quantizeRelative(2.0f, 1.0))
        << "the shown lengths 4, 1 and 2";
    // Still writes to the strand set, as preview is a reference to its channel; one value for each
    // of the four strands.
    preview.assign(4, 0.0f);
    EXPECT_EQ(guardLengthThreshold(*strands, 0.5f, 1.0), 0.0f) << "none shown";
}

} // namespace
} // namespace velloran
