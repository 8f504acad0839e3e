#include "guides/detail/traceCrossings.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using Paths = std::vector<std::vector<Vec3f>>;

Paths trace(const std::vector<Vec3f>& positions, float radius, float minimumLength) {
    return detail::traceCrossings(positions, std::vector<float>(positions.size(), radius),
                                  {-10, -10, -10}, {10, 10, 10}, minimumLength);
}

TEST(TraceCrossings, IsolatedCrossingsMakeNoPath) {
    EXPECT_TRUE(trace({{0, 0, 0}}, 1, 0).empty());
    EXPECT_TRUE(trace({{0, 0, 0}, {5, 0, 0}}, 1, 0).empty()); // too far apart to link
    EXPECT_TRUE(trace({}, 1, 0).empty());
}

TEST(TraceCrossings, AChainIsTracedFromOneEndToTheOther) {
    // Given out of order: the path still runs along the chain.
    const std::vector<Vec3f> chain = {{2, 0, 0}, {0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {4, 0, 0}};
    const Paths paths = trace(chain, 1, 0);
    ASSERT_EQ(paths.size(), 1u);
    const std::vector<Vec3f> forward = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const std::vector<Vec3f> backward(forward.rbegin(), forward.rend());
    EXPECT_TRUE(paths[0] == forward || paths[0] == backward);
}

TEST(TraceCrossings, ShortPathsAreDropped) {
    const std::vector<Vec3f> chain = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(trace(chain, 1, 2).size(), 1u); // exactly the minimum is kept
    EXPECT_TRUE(trace(chain, 1, 2.5f).empty());
    // Two crossings at one place give a path of no length.
    EXPECT_TRUE(trace({{1, 1, 1}, {1, 1, 1}}, 1, 0).empty());
}

TEST(TraceCrossings, TheLongestBranchWinsAndTheRestIsSearchedAgain) {
    // An arm along x from 0 to 10 and a spur up from x = 5, shorter than either half of the
    // arm, which is traced once the arm and its neighbours are used up.
    std::vector<Vec3f> positions;
    for (int i = 0; i <= 10; ++i)
        positions.push_back({static_cast<float>(i), 0, 0});
    for (int j = 1; j <= 4; ++j)
        positions.push_back({5, static_cast<float>(j), 0});
    const Paths paths = trace(positions, 1.5f, 1.5f);
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_EQ(paths[0].size(), 11u);
    EXPECT_EQ(paths[0].front().x + paths[0].back().x, 10.0f);
    for (const Vec3f& p : paths[0])
        EXPECT_EQ(p.y, 0.0f);
    // The spur lost its crossing next to the arm.
    ASSERT_EQ(paths[1].size(), 3u);
    for (const Vec3f& p : paths[1]) {
        EXPECT_EQ(p.x, 5.0f);
        EXPECT_GE(p.y, 2.0f);
    }
}

TEST(TraceCrossings, CoincidentCrossingsInAChainStillEnd) {
    // Zero-length links meet ties in the search; the trace must not loop.
    const std::vector<Vec3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0},
                                          {1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
    const Paths paths = trace(positions, 1, 0);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].front().x + paths[0].back().x, 2.0f);
}

} // namespace
} // namespace velloran
