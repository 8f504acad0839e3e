/*
 * Checks that strandRandom is a pure function of its id, seed, salt and stream, with results from
 * -1 up to but not including 1.
 */
#include "operators/deform/strandRandom.h"

#include "operatorFixtures.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

std::vector<float> draws(uint64_t count) {
    std::vector<float> values(count);
    // Each index writes only its own slot, so the order in which threads run cannot change the
    // result.
    parallelFor(
        0, count, [&](std::size_t i) { values[i] = strandRandom(i * 7919 + 3, 42, 0xd12ec7, 1); },
        256);
    return values;
}

TEST(StrandRandom, LiesInMinusOneToOneAndNeverDependsOnThreads) {
    // The single-thread scope ends with this block, so the second million draws run at the usual
    // thread count.
    std::vector<float> one;
    {
        const optest::ThreadCountScope scope(1);
        one = draws(1000000);
    }
    const std::vector<float> all = draws(1000000);
    float lowest = 1.0f;
    float highest = -1.0f;
    for (std::size_t i = 0; i < one.size(); ++i) {
        ASSERT_GE(one[i], -1.0f) << i;
        ASSERT_LT(one[i], 1.0f) << i;
        lowest = std::min(lowest, one[i]);
        highest = std::max(highest, one[i]);
    }
    EXPECT_EQ(one, all);
    // Guards against a range that is too narrow, which the bounds above would let through.
    EXPECT_LT(lowest, -0.999f);
    EXPECT_GT(highest, 0.999f);
}

TEST(StrandRandom, FollowsTheHashOfIdSeedSaltAndStream) {
    // The order matters: seed and salt are joined by xor, mixed into the id, and the stream comes
    // last.
    const uint64_t h = hashCombine(hashCombine(uint64_t{77}, uint64_t{5} ^ 0x7a45f0), uint64_t{3});
    EXPECT_EQ(strandRandom(77, 5, 0x7a45f0, 3), 2.0f * unitFloat(h) - 1.0f);
    EXPECT_NE(strandRandom(77, 5, 0x7a45f0, 3), strandRandom(77, 5, 0x7a45f0, 4));
    EXPECT_NE(strandRandom(77, 5, 0x7a45f0, 3), strandRandom(77, 6, 0x7a45f0, 3));
    EXPECT_NE(strandRandom(77, 5, 0x7a45f0, 3), strandRandom(77, 5, 0xd12ec7, 3));
}

} // namespace
} // namespace velloran
