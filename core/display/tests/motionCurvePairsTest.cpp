/*
 * Checks that motionCurvePairs thins a list of line segments by whole curves. polylines builds
 * numbered index pairs; one test compares exact kept lists for small inputs, and the other
 * measures the kept share on a thousand curves. Kept pairs hold their original point numbers and
 * order, so they still index the same points.
 */
#include "display/motionCurvePairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velloran {
namespace {

// `curves` polylines of `segments` segments each, their points numbered on.
std::vector<uint32_t> polylines(uint32_t curves, uint32_t segments) {
    std::vector<uint32_t> pairs;
    uint32_t point = 0;
    // The outer step skips one number between curves: polylines(2, 2) gives 0 1 1 2 3 4 4 5.
    // Without it the next curve would begin on the last point of the one before, and the two would
    // count as one.
    for (uint32_t c = 0; c < curves; ++c, ++point)
        for (uint32_t s = 0; s < segments; ++s, ++point)
            pairs.insert(pairs.end(), {point, point + 1});
    return pairs;
}

TEST(MotionCurvePairs, KeepsWholeCurvesEvenlySpacedFromTheFirst) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pairs;
        float share;
        std::vector<uint32_t> kept;
    };
    const std::vector<Case> cases{
        {"half of four curves", polylines(4, 2), 0.5f, {0, 1, 1, 2, 6, 7, 7, 8}},
        {"a quarter of single segments", polylines(8, 1), 0.25f, {0, 1, 8, 9}},
        {"a third of five", polylines(5, 1), 1.0f / 3.0f, {0, 1, 6, 7}},
        {"all at a share of 1", polylines(3, 2), 1.0f, polylines(3, 2)},
        {"a curve that ends where the next begins is one curve",
         {0, 1, 1, 2, 2, 3, 9, 10, 10, 11},
         0.5f,
         {0, 1, 1, 2, 2, 3}},
        {"a trailing odd index is dropped", {0, 1, 2, 3, 4}, 1.0f, {0, 1, 2, 3}},
        {"nothing of nothing", {}, 0.25f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(motionCurvePairs(c.pairs, c.share), c.kept);
    }
}

TEST(MotionCurvePairs, KeepsAboutItsShareOfManyCurves) {
    const std::vector<uint32_t> pairs = polylines(1000, 8);
    for (const float share : {0.5f, 0.25f, 0.1f}) {
        SCOPED_TRACE(share);
        const std::vector<uint32_t> kept = motionCurvePairs(pairs, share);
        EXPECT_EQ(kept.size() % 16, 0u) << "whole curves of eight segments";
        // The tolerance of 0.002 is two curves in 1000.
        EXPECT_NEAR(double(kept.size()) / double(pairs.size()), share, 0.002);
    }
}

} // namespace
} // namespace velloran
