/*
 * Checks the least-data and failure behaviour of fitting a rotation, uniform scale and translation
 * to paired points, and of undoing such a map. The tests build a known map, push points through it
 * with apply, and compare what fitSimilarity returns with the known parts. Old and new lists are
 * paired by index, so the helper that maps points must keep their order. Rejected input is
 * compared by its full message text, which also pins the order of the checks.
 */
#include "mesh/Similarity.h"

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

// A rotation by `angle` about the unit axis (Rodrigues).
Mat3f rotationAbout(Vec3f axis, float angle) {
    // The formula gives a rotation only for an axis of length 1, so callers normalise it first.
    // With the z axis and a quarter turn, c is 0 and s is 1, and column 0 becomes (0, 1, 0): x
    // turns towards y.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Mat3f r;
    r.m[0][0] = c + x * x * t, r.m[0][1] = x * y * t - z * s, r.m[0][2] = x * z * t + y * s;
    r.m[1][0] = y * x * t + z * s, r.m[1][1] = c + y * y * t, r.m[1][2] = y * z * t - x * s;
    r.m[2][0] = z * x * t - y * s, r.m[2][1] = z * y * t + x * s, r.m[2][2] = c + z * z * t;
    return r;
}

// Output i is the image of input i, which is the pairing fitSimilarity relies on.
std::vector<Vec3f> mapped(const Similarity& s, const std::vector<Vec3f>& points) {
    std::vector<Vec3f> out;
    for (const Vec3f& p : points)
        out.push_back(s.apply(p));
    return out;
}

// The new points follow from a quarter turn about z, a doubling and a move by 5 along x: (0, 1, 0)
// turns to (-1, 0, 0), doubles to (-2, 0, 0) and lands on (3, 0, 0).
TEST(Similarity, RecoversATurnedDoubledAndMovedTriangle) {
    const std::vector<Vec3f> oldPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vec3f> newPoints = {{5, 0, 0}, {5, 2, 0}, {3, 0, 0}};
    const Similarity fit = fitSimilarity(oldPoints, newPoints);
    expectNear(fit.rotation, Mat3f::fromColumns({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), 1e-6f);
    EXPECT_NEAR(fit.scale, 2.0f, 1e-6f);
    expectNear(fit.translation, {5, 0, 0}, 1e-5f);
    for (std::size_t i = 0; i < oldPoints.size(); ++i)
        expectNear(fit.apply(oldPoints[i]), newPoints[i], 1e-5f);
}

TEST(Similarity, RecoversRandomSimilaritiesIncludingPlanarSets) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial) {
        Similarity truth;
        // The angle stays within 3 radians either way, just short of a half turn.
        truth.rotation =
            rotationAbout(normalized(Vec3f{unit(rng), unit(rng), unit(rng)}), 3.0f * unit(rng));
        // unit + 1 runs from 0 to 2, so the scale runs from 0.5 to 4.5 and is never zero or
        // negative.
        truth.scale = 0.5f + 2.0f * (unit(rng) + 1.0f);
        truth.translation = {10 * unit(rng), 10 * unit(rng), 10 * unit(rng)};
        // Odd trials put the old points on the plane z = 0. Such a set has no extent along its
        // normal, so the fit has to settle that direction by returning a proper rotation rather
        // than a mirror image.
        const bool planar = trial % 2 == 1;
        std::vector<Vec3f> oldPoints;
        // The lists grow from 4 points in the first trials to 13 in the last.
        for (int i = 0; i < 4 + trial / 2; ++i)
            oldPoints.push_back({unit(rng), unit(rng), planar ? 0.0f : unit(rng)});
        const Similarity fit = fitSimilarity(oldPoints, mapped(truth, oldPoints));
        expectNear(fit.rotation, truth.rotation, 1e-4f);
        // The tolerance is relative, since the error of a fitted scale grows with the scale
        // itself.
        EXPECT_NEAR(fit.scale, truth.scale, 1e-4f * truth.scale);
        expectNear(fit.translation, truth.translation, 1e-3f);
    }
}

TEST(Similarity, IdenticalListsGiveTheIdentity) {
    const std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 1, 1}};
    const Similarity fit = fitSimilarity(points, points);
    expectNear(fit.rotation, Mat3f{}, 1e-6f);
    EXPECT_NEAR(fit.scale, 1.0f, 1e-6f);
    expectNear(fit.translation, {0, 0, 0}, 1e-6f);
}

// The two-point lists also lie on a line, so their message shows that the count is tested before
// the spread. With a line on both sides the old one is reported, and three equal points count as a
// line too.
TEST(Similarity, RejectsBadPointListsInOrder) {
    const std::vector<Vec3f> good = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vec3f> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<Vec3f> same = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const std::vector<Vec3f> four = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<Vec3f> two = {{0, 0, 0}, {1, 0, 0}};
    const std::string oldLine =
        "the markers on the old scalp lie on one line: place at least 3 apart (front, side, back)";
    const std::string newLine =
        "the markers on the new scalp lie on one line: place at least 3 apart (front, side, back)";
    struct Case {
        std::vector<Vec3f> oldPoints, newPoints;
        std::string message;
    };
    const std::vector<Case> cases = {
        {good, four, "fitSimilarity: as many points on each side"},
        {two, two, "aligning by markers needs at least 3 marker pairs (2 given)"},
        {{}, {}, "aligning by markers needs at least 3 marker pairs (0 given)"},
        {line, good, oldLine},
        {good, line, newLine},
        {line, line, oldLine},
        {same, good, oldLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invalidArgumentMessage([&] { fitSimilarity(c.oldPoints, c.newPoints); }),
                  c.message);
}

// The inverse is tested by applying it after the map, so rotation, scale and translation must be
// undone together and in the right order.
TEST(Similarity, InverseUndoesTheMapAndGuardsScaleZero) {
    Similarity s;
    s.rotation = rotationAbout(normalized(Vec3f{1, 2, 3}), 0.7f);
    s.scale = 2.5f;
    s.translation = {1, -2, 3};
    const Similarity inverse = s.inverse();
    for (const Vec3f& p : {Vec3f{0, 0, 0}, Vec3f{1, 2, 3}, Vec3f{-4, 5, 0.5f}})
        expectNear(inverse.apply(s.apply(p)), p, 1e-5f);

    // A scale of 0 has no reciprocal; the inverse then carries scale 1 instead of an infinite one.
    s.scale = 0.0f;
    EXPECT_EQ(s.inverse().scale, 1.0f);
}

// Each spread is the square root of the summed squared distances from the mean along one principal
// direction, largest first and not divided by the point count. The square has four points at
// distance 1 along x, giving a sum of 4 and a spread of 2. Its constant z of 5 gives 0, because
// the mean is taken off first. An empty list and a single point give zeros.
TEST(Similarity, PrincipalSpreadsMeasureLinesAndPlanes) {
    struct Case {
        std::vector<Vec3f> points;
        std::array<double, 3> spreads;
    };
    const std::vector<Case> cases = {
        {{}, {0, 0, 0}},
        {{{2, 2, 2}}, {0, 0, 0}},
        // Along x from -1 to 1: scatter 2 on x only.
        {{{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {std::sqrt(2.0), 0, 0}},
        // A square of side 2 in the xy plane: scatter 4 on x and y.
        {{{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}}, {2, 2, 0}},
    };
    for (const Case& c : cases) {
        const std::array<double, 3> s = principalSpreads(c.points);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(s[k], c.spreads[k], 1e-9) << "spread " << k << " of " << c.points.size();
    }
}

} // namespace
} // namespace velloran
