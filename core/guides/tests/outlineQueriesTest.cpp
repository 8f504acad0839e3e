/*
 * Checks the geometric queries on a tube profile: depth, distance outside and random points. Each
 * query takes a flag that selects the exact circle formulas over the stored outline, so the tests
 * run both ways. Depth is relative to the inradius, while distance is in half-widths and scales y
 * by the aspect. The random point tests use depth to confirm that samples fall inside.
 */
#include "guides/outlineQueries.h"

#include "guides/TubeProfile.h"
#include "guides/builtinTubeShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

const TubeProfile& round() { return builtinTubeProfile(0); }
const TubeProfile& ribbon() { return builtinTubeProfile(1); }

TEST(OutlineQueries, DepthIsOneAtThePoleZeroOnTheOutlineNegativeOutside) {
    EXPECT_EQ(outlineDepth(round(), true, 0, 0), 1.0f);
    EXPECT_EQ(outlineDepth(round(), true, 1, 0), 0.0f);
    EXPECT_EQ(outlineDepth(round(), true, 2, 0), -1.0f);
    const TubeProfile& r = ribbon();
    EXPECT_EQ(outlineDepth(r, false, r.pole.x, r.pole.y), 1.0f);
    // The outline's own points must give exactly 0, not merely a value close to it.
    for (const std::size_t k : {0, 11, 40, 95})
        EXPECT_EQ(outlineDepth(r, false, r.points[k].x, r.points[k].y), 0.0f) << k;
    EXPECT_LT(outlineDepth(r, false, 1.05f, 0), 0.0f);
    // Far outside, the box estimate in units of the inradius.
    EXPECT_EQ(outlineDepth(r, false, 5, -3), -4.0f / r.inradius);
    // The round flag alone decides: the round profile used as an outline has a depth too.
    EXPECT_NEAR(outlineDepth(round(), false, 0.5f, 0), 0.5f, 1e-3f);
}

TEST(OutlineQueries, DistanceOutsideMeasuresInHalfWidths) {
    struct Case {
        const char* what;
        const TubeProfile* profile;
        bool round;
        float aspect, x, y, limit;
        float expected;
    };
    // The aspect scales y for the point and the shape alike: at aspect 0.5, y = 1.5 is (1.5 - 1) *
    // 0.5 = 0.25 outside. Beyond the limit the distance to the box is returned instead: (3, 4)
    // exceeds it by (2, 3), giving sqrt(13), where the circle itself is 5 - 1 = 4 away.
    const std::vector<Case> cases = {
        {"round outside", &round(), true, 1, 2, 0, 10, 1},
        {"round inside", &round(), true, 1, 0.5f, 0.5f, 10, 0},
        {"round, half height", &round(), true, 0.5f, 0, 1.5f, 10, 0.25f},
        {"round, half height, inside", &round(), true, 0.5f, 0, 0.9f, 10, 0},
        {"box beyond the limit", &round(), true, 1, 3, 4, 1, std::sqrt(13.0f)},
        {"ribbon inside", &ribbon(), false, 1, 0.5f, -0.5f, 10, 0},
        {"ribbon outside its side", &ribbon(), false, 1, 1.5f, 0, 10, 0.5f},
        {"ribbon, double height", &ribbon(), false, 2, 0, 1.5f, 10, 1},
        {"aspect kept above 0", &ribbon(), false, -1, 0, 5, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(outlineDistanceOutside(*c.profile, c.round, c.aspect, c.x, c.y, c.limit),
                    c.expected, 1e-5f)
            << c.what;
}

TEST(OutlineQueries, RandomPointsRepeatPerSeedAndFillTheDisc) {
    EXPECT_EQ(outlineRandomPoint(round(), true, 42), outlineRandomPoint(round(), true, 42));
    EXPECT_NE(outlineRandomPoint(round(), true, 42), outlineRandomPoint(round(), true, 43));
    // Uniform over the disc: a quarter of the points lie within half the radius.
    int inner = 0;
    // About 1000 of the 4000 points should be inner ones, give or take 120. The seeds are fixed,
    // so the count is the same on each run.
    const int count = 4000;
    for (int seed = 0; seed < count; ++seed) {
        const ProfilePoint p = outlineRandomPoint(round(), true, static_cast<uint64_t>(seed));
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        ASSERT_LE(r, 1.0f) << seed;
        inner += r < 0.5f ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(inner) / count, 0.25, 0.03);
    for (uint64_t seed = 0; seed < 200; ++seed) {
        const ProfilePoint p = outlineRandomPoint(builtinTubeProfile(3), false, seed);
        EXPECT_GE(outlineDepth(builtinTubeProfile(3), false, p.x, p.y), 0.0f) << seed;
    }
}

TEST(OutlineQueries, RandomPointFallsBackToThePole) {
    TubeProfile unreachable;
    // A tiny triangle far outside the square that the built-in profiles span. No sample is found
    // in it, so the stored pole comes back, even though it lies outside the triangle as well.
    unreachable.points = {{5, 5}, {5.01f, 5}, {5, 5.01f}};
    unreachable.pole = {0.25f, -0.5f};
    EXPECT_EQ(outlineRandomPoint(unreachable, false, 7), unreachable.pole);
}

} // namespace
} // namespace velloran
