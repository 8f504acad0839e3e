/*
 * Checks that root scattering is repeatable from its seed, spaces roots apart and still reaches
 * the requested count when the surface is crowded. One test rebuilds the first root by hand from
 * its own copy of the random stream, so a change in the order of draws or in the mapping to a face
 * shows up there. Surfaces without area and a count of zero give no roots.
 */
#include "reference/scatterReferenceRoots.h"

#include "mesh/ScalpMesh.h"
#include "referenceScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// The SplitMix64 output function, written out apart from the core's hash.
uint64_t splitMixOutput(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits and divides by 2^24. A float holds 24 significant bits, so the result is
// exact and stays below 1.
float uniform24(uint64_t z) { return static_cast<float>(splitMixOutput(z) >> 40) / 16777216.0f; }

float smallestGap(const std::vector<SurfacePoint>& roots) {
    // Stays at 1e30 when there are fewer than two roots.
    float gap = 1e30f;
    for (std::size_t i = 0; i < roots.size(); ++i)
        for (std::size_t j = i + 1; j < roots.size(); ++j)
            gap = std::min(gap, length(roots[i].position - roots[j].position));
    return gap;
}

TEST(scatterReferenceRoots, TheSeedDecidesTheRoots) {
    const ScalpMesh scalp = testkit::sphereCap();
    const auto a = scatterReferenceRoots(scalp, 40, 7);
    const auto b = scatterReferenceRoots(scalp, 40, 7);
    const auto c = scatterReferenceRoots(scalp, 40, 8);
    ASSERT_EQ(a.size(), 40u);
    ASSERT_EQ(c.size(), 40u);
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].location, b[i].location);
        EXPECT_EQ(a[i].position, b[i].position);
        differs = differs || !(a[i].location == c[i].location);
    }
    // One differing location is enough, since two seeds may still agree on some roots.
    EXPECT_TRUE(differs);
}

TEST(scatterReferenceRoots, TheFirstRootIsTheFirstCandidateOfTheStream) {
    const ScalpMesh scalp = testkit::sphereCap(4, 6);
    const uint64_t gamma = 0x9E3779B97F4A7C15ull, seed = 12345;
    // The seed is hashed once into the stream's start. Draw k is then the output at s + k * gamma:
    // draw 2 picks the face, draws 3 and 4 give u and v.
    const uint64_t s = splitMixOutput(seed + gamma);
    double area = 0.0;
    std::vector<double> cumulative;
    for (const auto& t : scalp.triangles()) {
        const Vec3f& p0 = scalp.points()[static_cast<std::size_t>(t[0])];
        const Vec3f& p1 = scalp.points()[static_cast<std::size_t>(t[1])];
        const Vec3f& p2 = scalp.points()[static_cast<std::size_t>(t[2])];
        // The running sum is kept in double and in face order, so a larger triangle takes a
        // proportionally larger part of the range.
        area += 0.5 * length(cross(p1 - p0, p2 - p0));
        cumulative.push_back(area);
    }
    const double a = uniform24(s + 2 * gamma) * area;
    int32_t face = 0;
    // Stops at the first face whose running area reaches a. With areas 1, 2 and 1 the sums are 1,
    // 3 and 4, so a = 2.5 picks face 1.
    while (cumulative[static_cast<std::size_t>(face)] < a)
        ++face;
    float v = uniform24(s + 4 * gamma), u = uniform24(s + 3 * gamma);
    // Folds the far half of the unit square back into the triangle and keeps the distribution
    // even: (0.75, 0.5) becomes (0.25, 0.5).
    if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    const auto roots = scatterReferenceRoots(scalp, 5, seed);
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front().location, (StrandRoot{face, u, v}));
    EXPECT_NEAR(length(roots.front().normal), 1.0f, 1e-5f);
}

TEST(scatterReferenceRoots, RootsKeepTheirSpacingAndFillWhenCrowded) {
    const ScalpMesh scalp = testkit::sphereCap();
    const auto spread = scatterReferenceRoots(scalp, 30, 3);
    ASSERT_EQ(spread.size(), 30u);
    // At most a few passes are needed for so few roots, so they stay nearly r0 apart.
    const float r0 = std::sqrt(scalp.totalArea() / 30.0f);
    // 0.85 * 0.85 = 0.7225, so two reductions of the spacing by 0.85 are tolerated. r0 is the side
    // of a square holding one root's share of the area.
    EXPECT_GE(smallestGap(spread), 0.85f * 0.85f * r0);

    const ScalpMesh triangle({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
                             {{0, 1, 2}});
    // The count takes priority over spacing: 100 roots on an area of 0.5 must all be placed.
    EXPECT_EQ(scatterReferenceRoots(triangle, 100, 1).size(), 100u);
}

TEST(scatterReferenceRoots, NothingToScatter) {
    // The three points lie on a line, so the only face has no area to choose from.
    const ScalpMesh flat({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}, {{0, 1, 2}});
    EXPECT_TRUE(scatterReferenceRoots(flat, 10, 1).empty());
    EXPECT_TRUE(scatterReferenceRoots(testkit::sphereCap(), 0, 1).empty());
    EXPECT_TRUE(scatterReferenceRoots(ScalpMesh{}, 10, 1).empty());
}

} // namespace
} // namespace velloran
