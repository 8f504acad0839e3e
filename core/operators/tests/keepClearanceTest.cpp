#include "operators/interpolate/keepClearance.h"

#include "bumpScalp.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/ScalpClearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velloran {
namespace {

using optest::bumpHeight;
using optest::bumpScalp;
using optest::heightAbove;

constexpr float infinity = std::numeric_limits<float>::infinity();

// `count` points from the ground at x = -3 straight across the bump at height `height`.
std::vector<Vec3f> acrossTheBump(std::size_t count, float height) {
    std::vector<Vec3f> points;
    for (std::size_t k = 0; k < count; ++k) {
        const float x = -3.0f + 6.0f * float(k) / float(count - 1);
        points.push_back({x, 0.0f, k == 0 ? bumpHeight(x, 0.0f) : height});
    }
    return points;
}

struct Marched {
    std::shared_ptr<const ScalpMesh> scalp = bumpScalp();
    ScalpClearance clearance = buildClearance(scalp);

    std::vector<Vec3f> march(std::vector<Vec3f> points, float h = 1.0f) const {
        const StrandRoot root = scalp->closestPoint(points[0], infinity).location;
        keepClearance(clearance, points.data(), points.size(), root, h);
        return points;
    }
};

TEST(keepClearance, LiftsAStrandOverTheBumpKeepingItsSegments) {
    const Marched m;
    // The collider answers from a distance field of cells of 1/16: its heights are that good.
    const float fieldTolerance = m.clearance.collider.field->cellSize / 16.0f;
    for (const std::size_t count : {16, 64})
        for (const float h : {1.0f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << count << " points, h " << h);
            const std::vector<Vec3f> before = acrossTheBump(count, 0.3f);
            const std::vector<Vec3f> after = m.march(before, h);
            EXPECT_EQ(after[0], before[0]);
            const float margin = m.clearance.clearanceMargin * h;
            float lowest = infinity;
            for (std::size_t k = 1; k < count; ++k) {
                SCOPED_TRACE(k);
                lowest = std::min(lowest, heightAbove(*m.scalp, after[k]));
                // Three retries leave a little on the steep flank.
                const float segment = length(before[k] - before[k - 1]);
                EXPECT_NEAR(length(after[k] - after[k - 1]), segment, 1e-3f * segment);
            }
            // The lifted points sit at the margin, which the influence scales.
            EXPECT_NEAR(lowest, margin, fieldTolerance);
            EXPECT_GT(heightAbove(*m.scalp, after[count / 2]), 0.0f) << "over the bump's top";
        }
}

TEST(keepClearance, LeavesStrandsAboveTheSkinAndTheRootAlone) {
    const Marched m;
    const std::vector<Vec3f> high = acrossTheBump(40, 1.5f);
    EXPECT_EQ(m.march(high), high);

    std::vector<Vec3f> sunk = acrossTheBump(16, 0.3f);
    sunk[0].z = -0.2f;
    const std::vector<Vec3f> after = m.march(sunk);
    EXPECT_EQ(after[0], sunk[0]) << "the root never moves, even below the skin";
    EXPECT_GT(heightAbove(*m.scalp, after[8]), 0.0f);
}

TEST(keepClearance, BelowEighteenPointsTestsEveryPoint) {
    // A strand standing on flat ground with one point dipping into the skin: a strand of 17
    // tests every point, one of 34 only every third and passes over it.
    const Marched m;
    struct Case {
        std::size_t count;
        bool lifted;
    };
    for (const Case c : {Case{17, true}, Case{34, false}}) {
        SCOPED_TRACE(c.count);
        std::vector<Vec3f> points;
        for (std::size_t k = 0; k < c.count; ++k)
            points.push_back({-4.0f, 0.01f * float(k), k == 7 ? -0.02f : 0.05f * float(k)});
        points[0].z = bumpHeight(points[0].x, points[0].y);
        const std::vector<Vec3f> after = m.march(points);
        EXPECT_EQ(heightAbove(*m.scalp, after[7]) > 0.0f, c.lifted);
    }
}

TEST(keepClearance, ShortStrandsAndPointsOnOrInTheSkin) {
    // Two-point strands from the ground at x = -4: the tip on, in or above the skin is lifted to
    // the margin or left alone; a strand of one point has nothing to lift.
    const Marched m;
    const float fieldTolerance = m.clearance.collider.field->cellSize / 16.0f;
    const float margin = m.clearance.clearanceMargin;
    const Vec3f root{-4.0f, 0.0f, bumpHeight(-4.0f, 0.0f)};
    struct Case {
        const char* name;
        float tipHeight; // above the flat ground
        bool lifted;
    };
    for (const Case c : {Case{"on the skin", 0.0f, true}, Case{"in the skin", -0.01f, true},
                         Case{"below the margin", 0.3f * margin, true},
                         Case{"above the margin", 2.0f * margin, false}}) {
        SCOPED_TRACE(c.name);
        const std::vector<Vec3f> before = {root,
                                           {-3.9f, 0.0f, bumpHeight(-3.9f, 0.0f) + c.tipHeight}};
        const std::vector<Vec3f> after = m.march(before);
        EXPECT_EQ(after[0], before[0]);
        if (c.lifted) {
            EXPECT_NEAR(heightAbove(*m.scalp, after[1]), margin, fieldTolerance);
            const float segment = length(before[1] - before[0]);
            EXPECT_NEAR(length(after[1] - after[0]), segment, 1e-3f * segment);
        } else {
            EXPECT_EQ(after[1], before[1]);
        }
    }
    const std::vector<Vec3f> single = {{-4.0f, 0.0f, -0.5f}};
    EXPECT_EQ(m.march(single), single);
}

} // namespace
} // namespace velloran
