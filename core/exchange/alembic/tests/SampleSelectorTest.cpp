/*
 * Checks that index selectors are clamped to the available samples.
 */
#include "exchange/alembic/SampleSelector.h"
#include "exchange/alembic/TimeSampling.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran::abc {
namespace {

TEST(SampleSelectorTest, IndicesOutsideTheSamplesSelectTheFirstOrLast) {
    // Index 3 of 3 samples resolves to 2 and -1 to 0. The extreme 64-bit values guard against
    // overflow or sign loss in the clamping, and with no samples the result is 0, not a
    // wrapped-around last index.
    const struct {
        int64_t index;
        std::size_t samples;
        std::size_t resolved;
    } cases[] = {
        {0, 3, 0},
        {2, 3, 2},
        {3, 3, 2},
        {1000, 3, 2},
        {std::numeric_limits<int64_t>::max(), 3, 2},
        {-1, 3, 0},
        {std::numeric_limits<int64_t>::min(), 3, 0},
        {1, 1, 0},
        {4, 0, 0},
    };
    const TimeSampling sampling = TimeSampling::uniform(1.0 / 24.0, 0.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.samples));
        EXPECT_EQ(SampleSelector::atIndex(c.index).resolve(sampling, c.samples), c.resolved);
    }
}

} // namespace
} // namespace velloran::abc
