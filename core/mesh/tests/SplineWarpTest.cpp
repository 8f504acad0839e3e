/*
 * Tests a smooth warp that carries source points to target points by an affine part plus weighted
 * kernels. Targets come from one of two known maps: the affine one should need no kernels, while
 * the bent one does. The tests then look at the warp at the sources, between them, and through its
 * derivative. Sources and targets are paired by index, and a default-built warp has neither.
 */
#include "mesh/SplineWarp.h"

#include "mesh/polarRotation.h"

#include "expectNear.h"
#include "invalidArgumentMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace velloran {
namespace {

using testkit::expectNear;
using testkit::invalidArgumentMessage;

// The box is uneven and off the origin: x from -2 to 4, y from -2 to 2, z from -5 to -3. The
// generator is taken by reference, so each call continues its sequence and returns fresh points.
std::vector<Vec3f> randomPoints(std::mt19937& rng, std::size_t n) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vec3f> points(n);
    for (Vec3f& p : points)
        p = {3 * unit(rng) + 1, 2 * unit(rng), unit(rng) - 4};
    return points;
}

// A fixed affine map: a turn, an uneven scale and a move.
Vec3f affineImage(const Vec3f& p) {
    return {0.8f * p.x - 0.6f * p.y + 0.1f * p.z + 2.0f, 0.6f * p.x + 0.8f * p.y - 1.0f,
            1.5f * p.z + 0.2f * p.x + 0.5f};
}

// A smooth map that is not affine.
Vec3f bentImage(const Vec3f& p) {
    return {p.x + 0.1f * p.y * p.y, p.y + 0.2f * std::sin(p.x), 1.1f * p.z + 0.05f * p.x * p.y};
}

std::vector<Vec3f> imageOf(const std::vector<Vec3f>& points, Vec3f (*f)(const Vec3f&)) {
    std::vector<Vec3f> out;
    for (const Vec3f& p : points)
        out.push_back(f(p));
    return out;
}

TEST(SplineWarp, AnAffineImageGivesNoKernelWeights) {
    std::mt19937 rng(5);
    const std::vector<Vec3f> sources = randomPoints(rng, 12);
    const std::vector<Vec3f> targets = imageOf(sources, affineImage);
    // Regularisation acts on the kernel weights and leaves the affine part free, so even a lambda
    // of 1 must not pull the result away from an affine target.
    for (double lambda : {0.0, 1e-4, 1.0}) {
        const SplineWarp warp(sources, targets, lambda);
        for (const auto& w : warp.weights)
            for (double x : w)
                EXPECT_NEAR(x, 0.0, 1e-5) << "lambda " << lambda;
        // These are new points rather than the sources, so the affine part is also checked away
        // from the data.
        for (const Vec3f& p : randomPoints(rng, 20))
            expectNear(warp.apply(p), affineImage(p), 1e-4f);
    }
}

// With lambda 0 the warp interpolates, even though the bent targets cannot be met by the affine
// part alone.
TEST(SplineWarp, PassesThroughEveryTargetWithoutRegularisation) {
    std::mt19937 rng(6);
    const std::vector<Vec3f> sources = randomPoints(rng, 9);
    const std::vector<Vec3f> targets = imageOf(sources, bentImage);
    const SplineWarp exact(sources, targets, 0.0);
    for (std::size_t i = 0; i < sources.size(); ++i)
        expectNear(exact.apply(sources[i]), targets[i], 1e-5f);
}

TEST(SplineWarp, JacobianMatchesCentralDifferences) {
    std::mt19937 rng(8);
    const std::vector<Vec3f> sources = randomPoints(rng, 10);
    const SplineWarp warp(sources, imageOf(sources, bentImage), 1e-4);
    // The step is a compromise: the error of a central difference shrinks with the square of h,
    // but float rounding in the two results is divided by 2h and grows as h shrinks. The tolerance
    // below leaves room for both.
    const float h = 1e-2f;
    for (const Vec3f& p : randomPoints(rng, 10)) {
        const Mat3f J = warp.jacobian(p);
        // Moving the input along coordinate l gives column l of the Jacobian, with one row for
        // each output coordinate.
        for (int l = 0; l < 3; ++l) {
            Vec3f step;
            (l == 0 ? step.x : l == 1 ? step.y : step.z) = h;
            const Vec3f d = (warp.apply(p + step) - warp.apply(p - step)) / (2 * h);
            EXPECT_NEAR(J.m[0][l], d.x, 2e-3f);
            EXPECT_NEAR(J.m[1][l], d.y, 2e-3f);
            EXPECT_NEAR(J.m[2][l], d.z, 2e-3f);
        }
    }
}

// Three points always share a plane, so the message for three pairs shows that the count is tested
// before flatness. In the last case a source appears twice with lambda 0, which gives the linear
// system two equal rows and no unique solution.
TEST(SplineWarp, RejectsBadPointListsInOrder) {
    std::mt19937 rng(9);
    const std::vector<Vec3f> five = randomPoints(rng, 5);
    const std::vector<Vec3f> four(five.begin(), five.begin() + 4);
    const std::vector<Vec3f> three(five.begin(), five.begin() + 3);
    const std::vector<Vec3f> planar = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {3, 2, 1}};
    std::vector<Vec3f> repeated = five;
    repeated.push_back(five[2]);
    struct Case {
        std::vector<Vec3f> sources, targets;
        double lambda;
        std::string message;
    };
    const std::vector<Case> cases = {
        {four, five, 1e-4, "SplineWarp: as many points on each side"},
        {three, three, 1e-4, "a warp by markers needs at least 4 marker pairs (3 given)"},
        {planar, planar, 1e-4, "the markers on the old scalp lie on one plane"},
        {repeated, repeated, 0.0, "the markers do not make a warp (degenerate placement)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invalidArgumentMessage([&] { SplineWarp(c.sources, c.targets, c.lambda); }),
                  c.message);
}

// The comparisons are exact, as an empty warp should hand back the point itself and not a rounded
// copy.
TEST(SplineWarp, AnEmptyWarpIsTheIdentity) {
    const SplineWarp warp;
    const Vec3f p{1.5f, -2.0f, 3.25f};
    EXPECT_EQ(warp.apply(p), p);
    EXPECT_EQ(warp.jacobian(p), Mat3f{});
    Mat3f rotation;
    // Starts at 0 so that the 1 expected below can only come from polarRotation.
    float scale = 0.0f;
    ASSERT_TRUE(polarRotation(warp.jacobian(p), rotation, scale));
    EXPECT_EQ(rotation, Mat3f{});
    EXPECT_EQ(scale, 1.0f);
}

} // namespace
} // namespace velloran
