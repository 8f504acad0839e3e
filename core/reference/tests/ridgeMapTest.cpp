/*
 * Checks that ridgeMap answers to a thin bright line but gives no strength at a step between two
 * flat areas. Both images are blurred first with the same sigma.
 */
#include "reference/ridgeMap.h"

#include "reference/gaussianBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

TEST(RidgeMap, ThinLinesButNotEdges) {
    const int w = 21, h = 15;
    std::vector<float> line(w * h, 0.2f), edge(w * h, 0.2f);
    for (int y = 0; y < h; ++y) {
        line[static_cast<std::size_t>(y * w + 10)] = 1.0f;
        for (int x = 10; x < w; ++x)
            edge[static_cast<std::size_t>(y * w + x)] = 1.0f;
    }
    const RidgeMap lines = ridgeMap(blurGray(line, w, h, 1.0f), w, h);
    const RidgeMap edges = ridgeMap(blurGray(edge, w, h, 1.0f), w, h);
    const std::size_t centre = 7 * w + 10;
    EXPECT_GT(lines.strength[centre], 0.0f);
    // A line has no sign, so angles that differ by pi are the same. Folding leaves pi / 2 for a
    // vertical line.
    const float e = std::fmod(std::fabs(lines.angle[centre]), std::numbers::pi_v<float>);
    EXPECT_NEAR(std::min(e, std::numbers::pi_v<float> - e), std::numbers::pi_v<float> / 2.0f, 1e-4);
    for (float s : edges.strength)
        EXPECT_EQ(s, 0.0f);
    // The line crosses the top row too, yet the strength there must be zero.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(lines.strength[static_cast<std::size_t>(x)], 0.0f);
}

} // namespace
} // namespace velloran
