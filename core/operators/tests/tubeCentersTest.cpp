/*
 * Checks how clumping respects tubes, on strands whose tubeId is set by the x of their first
 * point. The first test covers tubesInUse, the gate for the feature; the second runs Clump with
 * and without tube channels and compares the results; the third reads back the operator's cached
 * plan and checks each strand against its centre's tube. The fixture is shared, so the tests
 * differ mainly in the noTubes flag and in the channels they erase.
 */
#include "operators/clump/tubeCenters.h"
#include "clumpFixtures.h"
#include "operatorFixtures.h"
#include "operators/clump/ClumpOp.h"
#include "operators/clump/ClumpPlan.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Strands on a 16 x 16 scalp; those left of x = 5 fill tube 0, those right of x = 11 tube 1,
// the rest no tube (-1) unless `noTubes`.
std::shared_ptr<StrandSet> tubeStrands(const ScalpMesh& scalp, bool noTubes) {
    auto strands = optest::scalpStrands(scalp, 3, 4);
    std::vector<float>& tubes = strands->addStrandChannel("tubeId", -1.0f);
    for (uint64_t i = 0; i < strands->strandCount() && !noTubes; ++i) {
        const float x = strands->strandPoints(i)[0].x;
        tubes[i] = x < 5.0f ? 0.0f : (x > 11.0f ? 1.0f : -1.0f);
    }
    strands->addStrandChannel("tubeU", 0.5f);
    strands->addStrandChannel("tubeV", 0.5f);
    return strands;
}

TEST(TubeCenters, AppliesOnlyWithSomeStrandInATubeAndTheTubeChannels) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    const auto tubed = tubeStrands(*scalp, false);
    EXPECT_TRUE(tubesInUse(*tubed, true));
    EXPECT_FALSE(tubesInUse(*tubed, false)) << "followTubes off";
    EXPECT_FALSE(tubesInUse(*tubeStrands(*scalp, true), true)) << "every tubeId below 0";
    // A separate set, so that erasing tubeV here leaves the channels of tubed as they are.
    auto withoutV = std::make_shared<StrandSet>(tubed->subset({0, 1, 2}));
    withoutV->strandChannels.erase("tubeV");
    EXPECT_FALSE(tubesInUse(*withoutV, true));
}

TEST(TubeCenters, WithEveryTubeIdBelowZeroClumpsAsWithoutTubes) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    optest::ScalpContext scalpContext(scalp);
    const auto noTubes = tubeStrands(*scalp, true);
    auto plain = std::make_shared<StrandSet>(*noTubes);
    for (const char* name : {"tubeId", "tubeU", "tubeV"})
        plain->strandChannels.erase(name);
    // Two operators, so that neither run can reuse a plan kept by the other.
    auto a = optest::makeOperator("Clump");
    auto b = optest::makeOperator("Clump");
    const auto withChannels = optest::run(*a, scalpContext.context, noTubes);
    const auto without = optest::run(*b, scalpContext.context, plain);
    // Compared exactly, without a tolerance: both runs have to take the same path through the
    // operator.
    EXPECT_EQ(withChannels->points.get(), without->points.get());
    EXPECT_EQ(*withChannels->strandChannel("clumpId"), *without->strandChannel("clumpId"));
}

TEST(TubeCenters, ClumpsStrandsInATubeAroundCentresOfTheirOwnTube) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    optest::ScalpContext scalpContext(scalp);
    const auto strands = tubeStrands(*scalp, false);
    auto op = optest::makeOperator("Clump");
    const auto out = optest::run(*op, scalpContext.context, strands);
    ClumpPlan plan;
    ASSERT_TRUE(cachedClumpPlan(*op, out, plan));
    EXPECT_TRUE(plan.completeCenters.empty()) << "tube centres are no complete plan";
    const std::vector<float>& tubes = *strands->strandChannel("tubeId");
    // Counts for tubes 0 and 1; centres with tubeId -1 are skipped, as a negative id cannot index
    // this array.
    std::vector<int> centresPerTube(2, 0);
    for (const uint64_t strand : plan.centerStrands)
        if (tubes[strand] >= 0.0f)
            ++centresPerTube[static_cast<std::size_t>(tubes[strand])];
    EXPECT_GT(centresPerTube[0], 5);
    EXPECT_GT(centresPerTube[1], 5);
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        const uint32_t c = (*plan.assignment)[i];
        // The index is used on the next line, so a strand with this value has to stop the test.
        ASSERT_NE(c, 0xFFFFFFFFu) << "strand " << i;
        // Holds for the strands outside tubes too: their -1 must meet a centre that also has -1.
        EXPECT_EQ(tubes[plan.centerStrands[c]], tubes[i]) << "strand " << i;
    }
}

} // namespace
} // namespace velloran
