/*
 * Checks random root placement through root counts per triangle, ids across seeds and shares, and
 * thinning by a density map. Most calls go through place(), which builds a fresh constant field
 * and rest mesh each time, so two calls have only the scalp mesh and their arguments in common.
 * The mapped case calls placeRandomRoots directly because its field needs the mesh. Comparisons
 * between shares hold only between runs with the same seed.
 */
#include "operators/scatter/placeRandomRoots.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/scatter/RestPoseMesh.h"
#include "scatterFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velloran {
namespace {

// The caller owns params, so the set outlives the field built from it. The value must be set
// before the field is constructed.
ScalarField densityOf(ParamSet& params, double density) {
    params.set("density", density);
    return ScalarField(params, "density", nullptr, nullptr);
}

std::shared_ptr<const ScatterOp::Placed> place(const ScalpMesh& mesh, double density, int64_t seed,
                                               double share = 1.0) {
    ParamSet params;
    const ScalarField field = densityOf(params, density);
    RestPoseMesh rest(mesh);
    // The density goes in twice, as the number and as a constant field of the same value, so here
    // the field thins nothing. The false leaves evenSpots empty.
    return placeRandomRoots(mesh, density, seed, field, share, nullptr, false, rest);
}

// One triangle of area 1, and a degenerate one beside it.
ScalpMesh unitAreaTriangleAndASliver() {
    // Vertices 0, 1 and 3 all lie on the x axis, so the second triangle has no area and must get
    // no root. The first has 2 * 1 / 2 = 1, so a density reads directly as the expected count.
    return ScalpMesh({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {4, 0, 0}}, {{0, 1, 2}, {0, 1, 3}});
}

TEST(placeRandomRoots, PlacesTheExpectedCountPerTriangle) {
    const ScalpMesh mesh = unitAreaTriangleAndASliver();
    int withOne = 0;
    for (int64_t seed = 0; seed < 1000; ++seed) {
        const auto two = place(mesh, 2.0, seed);
        // Density 2 times area 1 is a whole number, so the count is exact for each seed.
        ASSERT_EQ(two->ids.size(), 2u) << seed;
        for (const StrandRoot& spot : two->randomSpots) {
            EXPECT_EQ(spot.face, 0);
            EXPECT_GE(spot.u, 0.0f);
            EXPECT_GE(spot.v, 0.0f);
            EXPECT_LE(spot.u + spot.v, 1.0f);
        }
        // An expected count of 0.3 is settled by chance: one root in about three of ten seeds,
        // otherwise none.
        const auto few = place(mesh, 0.3, seed);
        ASSERT_LE(few->ids.size(), 1u);
        withOne += static_cast<int>(few->ids.size());
    }
    // Over 1000 draws the standard deviation is sqrt(0.3 * 0.7 / 1000), about 0.0145, so the
    // tolerance is about three of them.
    EXPECT_NEAR(withOne / 1000.0, 0.3, 0.045);
    EXPECT_TRUE(place(mesh, 0.0, 3)->ids.empty());
    EXPECT_TRUE(place(mesh, 2.0, 3)->evenSpots.empty());
}

TEST(placeRandomRoots, GivesTheSameIdsForASeedAndOnlyDropsRootsAtASmallerShare) {
    const auto mesh = optest::flatScalp(3, 2.0f);
    const auto all = place(*mesh, 1000.0, 7);
    EXPECT_EQ(place(*mesh, 1000.0, 7)->ids, all->ids);
    const auto other = place(*mesh, 1000.0, 8);
    const std::set<uint64_t> allIds(all->ids.begin(), all->ids.end());
    for (const uint64_t id : other->ids)
        EXPECT_EQ(allIds.count(id), 0u);

    const auto small = place(*mesh, 1000.0, 7, 0.3);
    const auto larger = place(*mesh, 1000.0, 7, 0.6);
    std::map<uint64_t, StrandRoot> atLarger;
    for (std::size_t i = 0; i < larger->ids.size(); ++i)
        atLarger[larger->ids[i]] = larger->randomSpots[i];
    for (std::size_t i = 0; i < small->ids.size(); ++i) {
        ASSERT_EQ(atLarger.count(small->ids[i]), 1u);
        // A root that survives at a smaller share must also keep its exact spot, not just its id.
        EXPECT_EQ(atLarger[small->ids[i]], small->randomSpots[i]);
    }
    EXPECT_NEAR(static_cast<double>(small->ids.size()) / all->ids.size(), 0.3, 0.05);
}

TEST(placeRandomRoots, AMappedDensityThinsTheSameRootsAtEveryShare) {
    const auto mesh = optest::flatScalp(4, 4.0f);
    ParamSet params;
    params.set("density", 1.0);
    params.setField("density", std::make_shared<optest::TriangleParityField>(100.0f, 50.0f));
    const ScalarField mapped(params, "density", mesh.get(), nullptr);
    RestPoseMesh rest(*mesh);
    // The number 100 sets the candidates and the field then thins them. Odd faces, mapped to 50,
    // should keep about half of what the uniform run has there.
    const auto thinned = placeRandomRoots(*mesh, 100.0, 1, mapped, 1.0, nullptr, false, rest);
    const auto uniform = place(*mesh, 100.0, 1);
    std::size_t odd[2] = {0, 0};
    for (const StrandRoot& spot : thinned->randomSpots)
        odd[0] += spot.face % 2;
    for (const StrandRoot& spot : uniform->randomSpots)
        odd[1] += spot.face % 2;
    EXPECT_NEAR(static_cast<double>(odd[0]) / static_cast<double>(odd[1]), 0.5, 0.05);

    const auto half = placeRandomRoots(*mesh, 100.0, 1, mapped, 0.5, nullptr, false, rest);
    const std::set<uint64_t> kept(thinned->ids.begin(), thinned->ids.end());
    // Halving the share under the map must pick from the roots the full share kept and bring in no
    // new ones.
    for (const uint64_t id : half->ids)
        EXPECT_EQ(kept.count(id), 1u);
}

} // namespace
} // namespace velloran
