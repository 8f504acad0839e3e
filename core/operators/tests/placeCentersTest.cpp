/*
 * Checks how placeCenters turns a plan of evenly spread centres into final ones: each planned
 * position is shifted by its offset times the randomness, and the strand nearest to that spot
 * becomes the centre. The last test runs the whole clump operator to show that clump ids come from
 * the plan and don't change with the strand chosen.
 */
#include "operators/clump/placeCenters.h"
#include "clumpFixtures.h"
#include "mesh/PointIndex.h"
#include "operators/clump/CenterPlan.h"
#include "operators/clump/CenterWeight.h"
#include "operators/clump/ClumpPlan.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The members must stay in this order: strands is built from scalp, and plan from both.
struct Placing {
    std::shared_ptr<const ScalpMesh> scalp = optest::flatSquaresScalp(12, 1.0f);
    std::shared_ptr<const StrandSet> strands = optest::scalpStrands(*scalp, 3, 3);
    std::shared_ptr<const CenterPlan> plan =
        planCenters(*strands, scalp.get(), 60, 0.0f, CenterWeight{}, 3, 1.0);
};

TEST(PlaceCenters, AtRandomnessZeroKeepsEveryCentreOnItsEvenStrand) {
    Placing f;
    ASSERT_GT(f.plan->centers.size(), 30u);
    // The flag asks for positions as well; with false they come back empty.
    const PlacedCenters placed = placeCenters(*f.plan, 0.0f, true);
    EXPECT_EQ(placed.strands, f.plan->centers);
    EXPECT_EQ(placed.positions, f.plan->positions);
    EXPECT_TRUE(placeCenters(*f.plan, 0.0f, false).positions.empty());
}

TEST(PlaceCenters, MovesEachCentreByItsOffsetOntoTheNearestStrand) {
    Placing f;
    for (const float r : {0.5f, 1.0f, 2.0f}) {
        const PlacedCenters placed = placeCenters(*f.plan, r, true);
        std::size_t moved = 0;
        for (std::size_t c = 0; c < f.plan->centers.size(); ++c) {
            const Vec3f spot = f.plan->positions[c] + r * f.plan->offsets[c];
            EXPECT_EQ(placed.positions[c], spot);
            // The nearest strand root, found the slow way.
            float best = lengthSquared(f.strands->strandPoints(placed.strands[c])[0] - spot);
            // No root may be closer to the spot than the chosen strand's root. Equal distances
            // pass, so a tie can go to either strand.
            for (uint64_t i = 0; i < f.strands->strandCount(); ++i)
                EXPECT_GE(lengthSquared(f.strands->strandPoints(i)[0] - spot), best) << i;
            moved += placed.strands[c] != f.plan->centers[c] ? 1 : 0;
        }
        // Guards against a test that passes trivially: more than a quarter of the centres must
        // have changed strand.
        EXPECT_GT(moved, f.plan->centers.size() / 4) << "randomness " << r;
    }
    // Randomness 3 gives the same strands as 2.
    EXPECT_EQ(placeCenters(*f.plan, 3.0f, false).strands,
              placeCenters(*f.plan, 2.0f, false).strands);
}

TEST(PlaceCenters, KeepsEveryClumpsIdentityWhateverTheRandomness) {
    Placing f;
    optest::ScalpContext scalpContext(f.scalp);
    std::vector<std::vector<uint64_t>> ids;
    std::vector<std::vector<uint64_t>> strands;
    for (const double r : {0.0, 0.5, 1.5}) {
        // Count 60 and seed 3 repeat the values behind f.plan, so its ids and strands can be
        // compared with the operator's.
        auto op = optest::clumpWith({{"randomness", r}, {"count", 60LL}, {"seed", 3LL}});
        ClumpPlan plan;
        ASSERT_TRUE(cachedClumpPlan(*op, optest::run(*op, scalpContext.context, f.strands), plan));
        ids.push_back(plan.centerIds);
        strands.push_back(plan.centerStrands);
    }
    EXPECT_EQ(ids[0], f.plan->ids);
    EXPECT_EQ(strands[0], f.plan->centers);
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_EQ(ids[2], ids[0]);
    EXPECT_NE(strands[2], strands[0]) << "the clumps moved to other strands";
}

} // namespace
} // namespace velloran
