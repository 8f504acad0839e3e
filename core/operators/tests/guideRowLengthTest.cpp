/*
 * Checks that guideRowLength follows the longest counted strand with a floor of 32, and that
 * guideRowStride rounds this up to a multiple of four.
 */
#include "operators/interpolate/guideRowLength.h"

#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(guideRowLength, TakesTheLongestStrandAndAtLeastThirtyTwoPaddedToFour) {
    struct Case {
        std::vector<uint64_t> points;
        std::size_t rowLength;
        std::size_t stride;
    };
    // 33 points pass the floor and pad to 36, while 40 is already a multiple of four. A set
    // without strands still gets 32.
    const Case cases[] = {{{10, 4}, 32, 32}, {{33, 2}, 33, 36}, {{40}, 40, 40}, {{}, 32, 32}};
    for (const Case& c : cases) {
        const std::size_t rowLength = guideRowLength(*optest::wavyStrands(c.points));
        EXPECT_EQ(rowLength, c.rowLength);
        EXPECT_EQ(guideRowStride(rowLength), c.stride);
    }
}

TEST(guideRowLength, CountsOnlyTheFixedPreviewSample) {
    auto strands = optest::wavyStrands({50, 40, 20});
    std::vector<float>& preview = strands->addStrandChannel("_preview", 1.0f);
    // The 50-point strand drops out at 0.0, and 0.5 itself still counts, which leaves 40 as the
    // longest.
    preview = {0.0f, 0.5f, 2.0f};
    EXPECT_EQ(guideRowLength(*strands), 40u) << "a strand below 0.5 is only drawn";
}

} // namespace
} // namespace velloran
