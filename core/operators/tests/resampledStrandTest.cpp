/*
 * Exercises resampledStrand, which rebuilds a strand set with a given point count per strand,
 * spaced by arc length or drawn towards bends. The sets are small enough to work out positions,
 * widths and channel values by hand. Further cases cover strands of one or no points, exact
 * copies, a wrong number of counts, and turningAngles, which measures the bends.
 */
#include "operators/resampledStrand.h"

#include "graph/GraphError.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velloran {
namespace {

StrandSet oneStrand(const std::vector<Vec3f>& points, const std::vector<float>& widths = {}) {
    StrandSet set;
    set.addStrand(7, points, widths, StrandRoot{});
    return set;
}

void expectPoints(const StrandSet& set, uint64_t strand, const std::vector<Vec3f>& expected,
                  float tolerance) {
    // A fatal failure, since the loop below would read past the strand's points if it had fewer
    // than expected; it leaves this helper only, not the calling test.
    ASSERT_EQ(set.strandPointCount(strand), expected.size());
    const Vec3f* p = set.strandPoints(strand);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(p[k].x, expected[k].x, tolerance) << "point " << k;
        EXPECT_NEAR(p[k].y, expected[k].y, tolerance) << "point " << k;
        EXPECT_NEAR(p[k].z, expected[k].z, tolerance) << "point " << k;
    }
}

// Even spacing would put the bent strand's inner points at arc lengths 1 and 2. With curvature
// they move to 1.4615 and 2.2308, either side of the corner at 2. A strand already at its count is
// copied only without curvature: the uneven one then keeps x = 1, while with curvature its middle
// point moves to 1.5.
TEST(resampledStrand, PlacesPointsByArcLengthOrIntoBends) {
    const std::vector<Vec3f> uneven{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const std::vector<Vec3f> bent{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    struct Case {
        const char* what;
        std::vector<Vec3f> in;
        uint64_t count;
        bool byCurvature;
        std::vector<Vec3f> expected;
    };
    const Case cases[] = {
        {"evenly to 5",
         uneven,
         5,
         false,
         {{0, 0, 0}, {0.75f, 0, 0}, {1.5f, 0, 0}, {2.25f, 0, 0}, {3, 0, 0}}},
        {"at its count, copied", uneven, 3, false, uneven},
        {"bent, at its count without curvature", bent, 4, false, bent},
        {"bent, into the bend",
         bent,
         4,
         true,
         {{0, 0, 0}, {1.4615f, 0, 0}, {2, 0.2308f, 0}, {2, 1, 0}}},
        {"straight with curvature, evenly", uneven, 3, true, {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}}},
        {"to one point, the root", uneven, 1, false, {{0, 0, 0}}},
        {"to no points", uneven, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = resampledStrand(oneStrand(c.in), {c.count}, c.byCurvature);
        expectPoints(*out, 0, c.expected, 1e-4f);
        EXPECT_TRUE(out->validate());
    }
}

// Compared without tolerance: values such as 0.1 and 0.7 must come through bit for bit, which
// interpolating at the same count would not ensure.
TEST(resampledStrand, CopiesAStrandAtItsCountExactly) {
    const StrandSet set = oneStrand({{0, 0, 0}, {0.1f, 0.3f, 0}, {3, 0.7f, 0.2f}}, {1, 2, 3});
    const auto out = resampledStrand(set, {3}, false);
    for (uint64_t k = 0; k < 3; ++k) {
        EXPECT_EQ(out->points.get()[k], set.points.get()[k]);
        EXPECT_EQ(out->widths.get()[k], set.widths.get()[k]);
    }
}

TEST(resampledStrand, InterpolatesWidthsAndChannelsAndCarriesTheRest) {
    StrandSet set = oneStrand({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {1, 2, 4});
    set.addStrand(9, {{5, 0, 0}}, {}, StrandRoot{});
    set.addStrand(11, {}, {}, StrandRoot{});
    // Added once the strands are in, so it has an entry for each of the four input points;
    // along[3] belongs to the one-point strand.
    std::vector<float>& along = set.addPointChannel("along", -1.0f);
    along[0] = 0;
    along[1] = 10;
    along[2] = 30;
    along[3] = 5;
    set.addStrandChannel("clump", 0.5f)[1] = 3.0f;
    // The counts become output points 0 to 4, 5 to 7 and 8 to 9. In the first strand, sample 2
    // lies at arc length 1.5, a quarter into the segment from 1 to 3, so its width is 2 + 0.25 * 2
    // = 2.5 and its channel value 10 + 0.25 * 20 = 15.
    const auto out = resampledStrand(set, {5, 3, 2}, false);

    const float widths[] = {1, 1.75f, 2.5f, 3.25f, 4};
    const float values[] = {0, 7.5f, 15, 22.5f, 30};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(out->widths.get()[k], widths[k], 1e-5f) << k;
        EXPECT_NEAR(out->pointChannel("along")->at(k), values[k], 1e-4f) << k;
    }
    // One input point: copies of it, widths 1 and the channel default.
    expectPoints(*out, 1, {{5, 0, 0}, {5, 0, 0}, {5, 0, 0}}, 0.0f);
    // No input points: the origin.
    expectPoints(*out, 2, {{0, 0, 0}, {0, 0, 0}}, 0.0f);
    // Strands with fewer than two points have nothing to interpolate, so even the one-point
    // strand's own value 5 gives way to the default.
    for (uint64_t k = 5; k < 10; ++k) {
        EXPECT_EQ(out->widths.get()[k], 1.0f) << k;
        EXPECT_EQ(out->pointChannel("along")->at(k), -1.0f) << k;
    }
    EXPECT_EQ(out->pointChannelDefault("along"), -1.0f);
    EXPECT_EQ(*out->strandChannel("clump"), (std::vector<float>{0.5f, 3.0f, 0.5f}));
    EXPECT_EQ(out->strandChannelDefault("clump"), 0.5f);
    EXPECT_EQ(out->ids.get(), set.ids.get());
    EXPECT_TRUE(out->validate());
}

TEST(resampledStrand, GivesWidthsOfOneWithoutWidthsPerPoint) {
    StrandSet set = oneStrand({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    // Drops the width array altogether, unlike a strand added with an empty width list; the output
    // must still have a width per point.
    set.widths.reset();
    const auto out = resampledStrand(set, {4}, false);
    EXPECT_EQ(out->widths.get(), (std::vector<float>{1, 1, 1, 1}));
}

// The list holds one count per strand, so two counts for one strand are refused with a GraphError.
TEST(resampledStrand, RefusesACountListOfAnotherLength) {
    const StrandSet set = oneStrand({{0, 0, 0}, {1, 0, 0}});
    EXPECT_THROW(resampledStrand(set, {3, 3}, false), GraphError);
}

TEST(turningAngles, MeasuresTheAngleAtEachInnerPoint) {
    const std::vector<Vec3f> p{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}};
    // Starts with a stale value and the wrong size, to show that turningAngles resizes the array
    // and overwrites it; the second call shrinks it again.
    std::vector<float> angles{9.0f};
    turningAngles(p.data(), p.size(), angles);
    ASSERT_EQ(angles.size(), p.size());
    // A zero-length segment on either side gives 0.
    const float expected[] = {0, 0, 0, std::numbers::pi_v<float> / 2, 0, 0};
    for (std::size_t k = 0; k < p.size(); ++k)
        EXPECT_NEAR(angles[k], expected[k], 1e-6f) << k;
    turningAngles(p.data(), 2, angles);
    EXPECT_EQ(angles, (std::vector<float>{0, 0}));
}

} // namespace
} // namespace velloran
