/*
 * Records the dabs a stroke is cut into and compares their centres and steps with hand-computed
 * lists. Each segment is divided into equal steps no longer than the spacing, a quarter of the
 * world radius with a lower bound of 0.0001. The callback runs once per step with the step's start
 * and its vector, and an exception it throws leaves the walk at once.
 */
#include "brush/forEachStrokeDab.h"

#include "brush/BrushToolSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <utility>

namespace velloran {
namespace {

using Dabs = std::vector<std::pair<Vec3f, Vec3f>>;

Dabs dabsOf(float radius, const std::vector<Vec3f>& stroke) {
    BrushParams brush;
    brush.worldRadius = radius;
    Dabs dabs;
    forEachStrokeDab(brush, stroke, [&](const Vec3f& centre, const Vec3f& step) {
        dabs.emplace_back(centre, step);
    });
    return dabs;
}

TEST(forEachStrokeDab, CutsSegmentsIntoEqualStepsAndLeavesTheEndOut) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float radius;
        std::vector<Vec3f> stroke;
        Dabs dabs;
    };
    // The step count is the segment length over the spacing, rounded up, and at least one. Length
    // 1 at radius 1 gives 1 / 0.25 = 4 steps; at radius 0, 0.00025 / 0.0001 = 2.5 becomes 3. The
    // end of a segment gets no dab of its own, but in a longer stroke it is the first centre of
    // the next segment.
    const std::vector<Case> cases = {
        {"no points", 1.0f, {}, {}},
        {"one point: a zero step", 1.0f, {{1, 2, 3}}, {{{1, 2, 3}, {0, 0, 0}}}},
        {"length 1, radius 1",
         1.0f,
         {{0, 0, 0}, {1, 0, 0}},
         {{{0, 0, 0}, {0.25f, 0, 0}},
          {{0.25f, 0, 0}, {0.25f, 0, 0}},
          {{0.5f, 0, 0}, {0.25f, 0, 0}},
          {{0.75f, 0, 0}, {0.25f, 0, 0}}}},
        {"shorter than the spacing", 1.0f, {{0, 0, 0}, {0, 0.1f, 0}}, {{{0, 0, 0}, {0, 0.1f, 0}}}},
        {"a repeated point", 1.0f, {{2, 0, 0}, {2, 0, 0}}, {{{2, 0, 0}, {0, 0, 0}}}},
        {"two segments",
         2.0f,
         {{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 0.75f}},
         {{{0, 0, 0}, {0, 0, 0.5f}}, {{0, 0, 0.5f}, {0, 0, 0.25f}}}},
        {"radius 0: spacing 0.0001",
         0.0f,
         {{0, 0, 0}, {0.00025f, 0, 0}},
         {{{0, 0, 0}, {0.00025f / 3, 0, 0}},
          {{0.00025f / 3, 0, 0}, {0.00025f / 3, 0, 0}},
          {{0.0005f / 3, 0, 0}, {0.00025f / 3, 0, 0}}}},
    };
    for (const Case& c : cases) {
        const Dabs dabs = dabsOf(c.radius, c.stroke);
        // This has to stop the test on a mismatch, because the loop below indexes both lists by
        // the same i.
        ASSERT_EQ(dabs.size(), c.dabs.size()) << c.what;
        for (std::size_t i = 0; i < dabs.size(); ++i) {
            EXPECT_LT(length(dabs[i].first - c.dabs[i].first), 1e-6f) << c.what << " dab " << i;
            EXPECT_LT(length(dabs[i].second - c.dabs[i].second), 1e-6f) << c.what << " dab " << i;
        }
    }
    // An infinite length would ask for endlessly many steps, so such a segment must be cut down to
    // a single dab.
    EXPECT_EQ(dabsOf(1.0f, {{0, 0, 0}, {inf, 0, 0}}).size(), 1u) << "a non-finite segment";
}

TEST(forEachStrokeDab, AnErrorOfADabEndsTheStroke) {
    BrushParams brush;
    brush.worldRadius = 1.0f;
    int calls = 0;
    // This stroke would give four dabs, so one call proves that the remaining three are never
    // started.
    EXPECT_THROW(forEachStrokeDab(brush, {{0, 0, 0}, {1, 0, 0}},
                                  [&](const Vec3f&, const Vec3f&) {
                                      ++calls;
                                      throw std::runtime_error("dab");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace velloran
