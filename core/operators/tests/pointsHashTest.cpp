/*
 * Recomputes the expected hash by hand, block by block, then checks that the thread count does not
 * change it and that it works on bit patterns rather than float values.
 */
#include "operators/interpolate/pointsHash.h"

#include "operatorFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace velloran {
namespace {

std::vector<Vec3f> spiral(std::size_t count) {
    std::vector<Vec3f> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {float(i) * 0.25f, float(i % 97) - 3.0f, 1.0f / float(i + 1)};
    return points;
}

TEST(pointsHash, FoldsFourThousandPointBlocksInOrder) {
    const std::vector<Vec3f> points = spiral(5000);
    uint64_t first = hashMix(1);
    uint64_t second = hashMix(2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const uint64_t x = std::bit_cast<uint32_t>(points[i].x);
        const uint64_t y = std::bit_cast<uint32_t>(points[i].y);
        const uint64_t z = std::bit_cast<uint32_t>(points[i].z);
        // A reference, so the right block hash advances in place. The 5000 points split into 4096
        // and 904, and each block starts from its own number, 1 or 2.
        uint64_t& h = i < 4096 ? first : second;
        // x fills the upper 32 bits and y the lower, so one combine takes both.
        h = hashCombine(hashCombine(h, (x << 32) + y), z);
    }
    // The order is seed, point count, then blocks; an empty input therefore still folds in its
    // count of 0.
    const uint64_t expected =
        hashCombine(hashCombine(hashCombine(9, uint64_t(5000)), first), second);
    EXPECT_EQ(pointsHash(9, points), expected);
    EXPECT_EQ(pointsHash(9, {}), hashCombine(9, uint64_t(0)));
}

TEST(pointsHash, IsTheSameOnAnyThreadCountAndTellsMinusZeroApart) {
    // 70000 points make 18 blocks, the last one partial, so there is work to share between
    // threads.
    const std::vector<Vec3f> points = spiral(70000);
    uint64_t one = 0;
    {
        optest::ThreadCountScope threads(1);
        one = pointsHash(3, points);
    }
    EXPECT_EQ(pointsHash(3, points), one);
    std::vector<Vec3f> zero = {{0.0f, 1.0f, 2.0f}};
    // The two zeros compare equal as floats but differ in the sign bit.
    std::vector<Vec3f> minusZero = {{-0.0f, 1.0f, 2.0f}};
    EXPECT_NE(pointsHash(0, zero), pointsHash(0, minusZero));
}

} // namespace
} // namespace velloran
