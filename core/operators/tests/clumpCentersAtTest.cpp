/*
 * Checks that clumpCentersAt gives an empty list for a zero, negative, NaN or infinite spacing,
 * and that otherwise its strand indices repeat for equal arguments, change with the last argument
 * and grow fewer as the spacing widens.
 */
#include "operators/clump/clumpCentersAt.h"
#include "clumpFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

TEST(ClumpCentersAt, GivesNoCentresForASpacingThatIsNoPositiveNumber) {
    const auto scalp = optest::flatSquaresScalp(10, 1.0f);
    const auto strands = optest::scalpStrands(*scalp, 3, 3);
    for (const float spacing : {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(clumpCentersAt(*strands, scalp.get(), spacing, 1).empty()) << spacing;
}

TEST(ClumpCentersAt, GivesTheSameCentresForTheSameArgumentsAndFewerForAWiderSpacing) {
    const auto scalp = optest::flatSquaresScalp(10, 1.0f);
    const auto strands = optest::scalpStrands(*scalp, 3, 3);
    const std::vector<uint64_t> centers = clumpCentersAt(*strands, scalp.get(), 1.0f, 9);
    EXPECT_GT(centers.size(), 50u);
    EXPECT_EQ(clumpCentersAt(*strands, scalp.get(), 1.0f, 9), centers);
    EXPECT_NE(clumpCentersAt(*strands, scalp.get(), 1.0f, 10), centers);
    // Twice the spacing gives a centre about four times the area, so roughly a quarter of them
    // should remain; a bound of half leaves room for scatter.
    EXPECT_LT(clumpCentersAt(*strands, scalp.get(), 2.0f, 9).size(), centers.size() / 2);
    for (const uint64_t strand : centers)
        EXPECT_LT(strand, strands->strandCount());
}

} // namespace
} // namespace velloran
