/*
 * Checks the distance from each pixel to the nearest set pixel of a mask against an exhaustive
 * search, a hand-worked row and a single-threaded run. The comparisons use exact float equality,
 * so distanceToSet has to round as bruteForce does: the root of a whole squared distance, cast to
 * float once. The coverage variant is checked on one short row.
 */
#include "reference/distanceToSet.h"

#include "reference/PreparedView.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velloran {
namespace {

std::vector<float> bruteForce(const std::vector<uint8_t>& mask, int w, int h) {
    std::vector<float> out(mask.size(), 100000.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With no set pixel this stays at 1e10, whose root is 100000, the value the empty-set
            // test expects.
            double best = 1e10;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    if (mask[static_cast<std::size_t>(j * w + i)])
                        best = std::min(best, double((x - i) * (x - i) + (y - j) * (y - j)));
            out[static_cast<std::size_t>(y * w + x)] = static_cast<float>(std::sqrt(best));
        }
    return out;
}

TEST(DistanceToSet, EqualsABruteForceSearch) {
    std::mt19937 random(8);
    for (int density : {2, 30, 300}) {
        std::vector<uint8_t> mask(37 * 23);
        for (uint8_t& m : mask)
            m = random() % static_cast<unsigned>(density) == 0 ? 1 : 0;
        // At density 300 the 851 random pixels could all be unset; this one, at x = 26, y = 2,
        // keeps the set from being empty.
        mask[100] = 1;
        EXPECT_EQ(distanceToSet(mask, 37, 23), bruteForce(mask, 37, 23)) << density;
    }
}

TEST(DistanceToSet, EmptySetAndDegenerateGrids) {
    EXPECT_EQ(distanceToSet(std::vector<uint8_t>(12, 0), 4, 3), std::vector<float>(12, 100000.0f));
    EXPECT_TRUE(distanceToSet({}, 0, 5).empty());
    EXPECT_EQ(distanceToSet({0, 0, 1, 0}, 4, 1), (std::vector<float>{2.0f, 1.0f, 0.0f, 1.0f}));
}

TEST(DistanceToSet, InsideCoverageMeasuresToTheUncoveredPixels) {
    PreparedView view;
    view.width = 5;
    view.height = 1;
    // The image border does not count as uncovered: the last pixel gives 4, its distance to pixel
    // 0, and not 1.
    view.scalpCover = {0, 1, 1, 1, 1};
    EXPECT_EQ(distanceInsideCoverage(view), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST(ConcurrentDistanceToSet, SameResultAtAnyThreadCount) {
    std::mt19937 random(1);
    std::vector<uint8_t> mask(301 * 187);
    for (uint8_t& m : mask)
        m = random() % 500 == 0 ? 1 : 0;
    setThreadCount(1);
    const std::vector<float> serial = distanceToSet(mask, 301, 187);
    setThreadCount(0);
    EXPECT_EQ(distanceToSet(mask, 301, 187), serial);
}

} // namespace
} // namespace velloran
