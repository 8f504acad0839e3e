/*
 * Checks that relaxation spreads random roots evenly while keeping them on the mesh, and that it
 * handles one root, two coincident roots and roots already far apart. The first test reaches it
 * through placeRandomRoots, which returns the relaxed and the random spots side by side for
 * comparison. The second calls relaxBlueNoise directly on a vector that it changes in place.
 */
#include "operators/scatter/relaxBlueNoise.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "operators/scatter/RestPoseMesh.h"
#include "operators/scatter/placeRandomRoots.h"
#include "scatterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// The share of spots whose nearest other spot lies at least `least` away.
double shareSpacedAtLeast(const ScalpMesh& mesh, const std::vector<StrandRoot>& spots,
                          float least) {
    std::vector<Vec3f> points;
    for (const StrandRoot& spot : spots)
        points.push_back(mesh.positionAt(spot));
    const PointIndex index(points);
    std::size_t spaced = 0;
    for (const Vec3f& p : points) {
        // The query points are in the index themselves, so the nearest hit is at distance 0 and
        // the second entry holds the nearest other spot. Coincident spots give 0 there too and
        // count as not spaced.
        std::size_t found[2];
        float d2[2];
        EXPECT_EQ(index.nearest(p, 2, found, d2), 2u);
        spaced += std::sqrt(d2[1]) >= least;
    }
    return static_cast<double>(spaced) / static_cast<double>(points.size());
}

TEST(relaxBlueNoise, SpreadsRandomRootsEvenly) {
    const auto mesh = optest::flatScalp(10, 10.0f);
    const double density = 4.0;
    ParamSet params;
    params.set("density", density);
    const ScalarField field(params, "density", nullptr, nullptr);
    RestPoseMesh rest(*mesh);
    // The true requests evenSpots as well; randomSpots still holds the positions before
    // relaxation.
    const auto placed = placeRandomRoots(*mesh, density, 3, field, 1.0, nullptr, true, rest);
    ASSERT_EQ(placed->evenSpots.size(), placed->randomSpots.size());
    ASSERT_GT(placed->ids.size(), 300u);
    // At density 4, r is about 0.537, so the checks ask for a gap of about 0.269. Purely random
    // points would reach that gap in only about 40 percent of cases, border effects aside, well
    // under the 0.85 limit.
    const float r = 1.0746f / std::sqrt(static_cast<float>(density));
    const double even = shareSpacedAtLeast(*mesh, placed->evenSpots, 0.5f * r);
    const double white = shareSpacedAtLeast(*mesh, placed->randomSpots, 0.5f * r);
    EXPECT_GE(even, 0.99);
    EXPECT_LT(white, 0.85);
    for (const StrandRoot& spot : placed->evenSpots)
        EXPECT_TRUE(mesh->isValidRoot(spot));
}

TEST(relaxBlueNoise, LeavesOneRootAndPartsTwoAtOnePoint) {
    const auto mesh = optest::flatScalp(4, 4.0f);
    ParamSet params;
    params.set("density", 1.0);
    const ScalarField field(params, "density", nullptr, nullptr);
    const StrandRoot middle = mesh->closestPoint({2.0f, 2.0f, 0.0f}, 1.0f).location;

    std::vector<StrandRoot> one{middle};
    relaxBlueNoise(one, *mesh, 1.0f, field);
    // Exact equality: a lone root has no neighbour to move away from and is not even snapped to
    // the grid.
    EXPECT_EQ(one[0], middle);

    // Two roots at one point give no direction to push along, yet they must still end up more than
    // 0.5 apart.
    std::vector<StrandRoot> two{middle, middle};
    relaxBlueNoise(two, *mesh, 1.0f, field);
    EXPECT_GT(length(mesh->positionAt(two[0]) - mesh->positionAt(two[1])), 0.5f);

    // Farther apart than their spacings and off the border: only snapped to a 1/1024 grid.
    const StrandRoot a = mesh->closestPoint({1.3f, 1.3f, 0.0f}, 1.0f).location;
    const StrandRoot b = mesh->closestPoint({2.7f, 2.7f, 0.0f}, 1.0f).location;
    // The two roots are about 1.98 apart, so neither should push the other.
    std::vector<StrandRoot> apart{a, b};
    relaxBlueNoise(apart, *mesh, 0.5f, field);
    EXPECT_LE(length(mesh->positionAt(apart[0]) - mesh->positionAt(a)), 0.5f / 1024.0f);
    EXPECT_LE(length(mesh->positionAt(apart[1]) - mesh->positionAt(b)), 0.5f / 1024.0f);
}

} // namespace
} // namespace velloran
