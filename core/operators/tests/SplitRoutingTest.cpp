/*
 * Checks the step after planning: routeStrands sorts strand indexes into one list per output,
 * moveChangedStrands works out which changed strands stay, leave or join, and movedRouting applies
 * those moves. The lists must stay ascending, and each strand must sit in just one of them. Some
 * tests route from a real plan, others write the lists by hand so that they disagree with the plan
 * and force moves.
 */
#include "operators/SplitRouting.h"

#include "graph/ParamSet.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// Strands 0 .. 9 with a plan that sends every strand to a.
struct AllToA {
    std::shared_ptr<StrandSet> strands = optest::wavyStrands(10, 2);
    // Default-constructed, not made by splitPlan, so the tests can pair it with any hand-written
    // routing.
    SplitPlan plan;
};

TEST(SplitRouting, RoutesEveryStrandOnceInAscendingLists) {
    const auto strands = optest::wavyStrands(1000, 2);
    ParamSet params = optest::makeOperator("Split")->params();
    params.set("weightC", 1.0);
    const SplitPlan plan = splitPlan(params, nullptr, *strands);
    const SplitRouting routing = routeStrands(plan, *strands);
    std::vector<int> seen(1000, 0);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(std::is_sorted(routing.lists[k].begin(), routing.lists[k].end()));
        for (const uint32_t i : routing.lists[k]) {
            ++seen[i];
            EXPECT_EQ(plan.outputFor(*strands, i), static_cast<int32_t>(k));
        }
    }
    // Sorted lists alone could still repeat a strand or omit one; a count of exactly 1 for all
    // 1000 strands rules out both.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000);

    // Unchanged, every changed strand stays and is found where its list holds it.
    std::vector<uint32_t> changed;
    // Takes 0, 3, 6 up to 999, which is 334 strands, already in the ascending order the lists use.
    for (uint32_t i = 0; i < 1000; i += 3)
        changed.push_back(i);
    SplitMoves moves;
    ASSERT_TRUE(moveChangedStrands(plan, *strands, routing, changed, moves));
    EXPECT_FALSE(moves.anyReformed());
    std::size_t stayed = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // stay holds strand indexes and stayAt their positions within the list, so the two arrays
        // are read in step.
        ASSERT_EQ(moves.stay[k].size(), moves.stayAt[k].size());
        for (std::size_t j = 0; j < moves.stay[k].size(); ++j)
            EXPECT_EQ(routing.lists[k][moves.stayAt[k][j]], moves.stay[k][j]);
        stayed += moves.stay[k].size();
    }
    EXPECT_EQ(stayed, changed.size());
}

TEST(SplitRouting, ManyBlocksRouteAsOneSerialPassAtAnyThreadCount) {
    // Past two blocks of the routing, the last one short.
    constexpr uint32_t count = 150001;
    const auto strands = optest::wavyStrands(count, 2);
    ParamSet params = optest::makeOperator("Split")->params();
    params.set("weightC", 1.0);
    const SplitPlan plan = splitPlan(params, nullptr, *strands);
    // Pushing in index order gives the ascending lists a serial pass would make; the parallel
    // result must match them in order as well as in content.
    std::array<std::vector<uint32_t>, splitOutputCount> expected;
    for (uint32_t i = 0; i < count; ++i)
        expected[static_cast<std::size_t>(plan.outputFor(*strands, i))].push_back(i);
    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        const SplitRouting routing = routeStrands(plan, *strands);
        for (std::size_t k = 0; k < splitOutputCount; ++k)
            EXPECT_EQ(routing.lists[k], expected[k]) << "list " << k << " at " << threads;
    }
    // Set to 0 after the loop so that its last count, 8, does not stay in force for later tests.
    setThreadCount(0);
    // Without this the comparison for c could pass on two empty lists.
    EXPECT_GT(expected[2].size(), 0u);
}

TEST(SplitRouting, MovesLeaveAndJoinInOrder) {
    const AllToA fixture;
    SplitRouting routing;
    // Even strands start in b and odd ones in c while the plan wants everything in a, so every
    // strand reported as changed has to move.
    routing.lists[1] = {0, 2, 4, 6, 8};
    routing.lists[2] = {1, 3, 5, 7, 9};
    SplitMoves moves;
    ASSERT_TRUE(moveChangedStrands(fixture.plan, *fixture.strands, routing, {2, 3, 7}, moves));
    EXPECT_EQ(moves.leave[1], (std::vector<uint32_t>{2}));
    EXPECT_EQ(moves.leave[2], (std::vector<uint32_t>{3, 7}));
    EXPECT_EQ(moves.join[0], (std::vector<uint32_t>{2, 3, 7}));
    // a gains strands and b and c lose some, so those three lists are reformed; d is untouched.
    EXPECT_EQ(moves.reformed, (std::array<bool, 4>{true, true, true, false}));
    const SplitRouting moved = movedRouting(routing, moves);
    EXPECT_EQ(moved.lists[0], (std::vector<uint32_t>{2, 3, 7}));
    // 0, 4, 6 and 8 stay in b although the plan would send them to a: only strands named as
    // changed are asked again.
    EXPECT_EQ(moved.lists[1], (std::vector<uint32_t>{0, 4, 6, 8}));
    EXPECT_EQ(moved.lists[2], (std::vector<uint32_t>{1, 5, 9}));
    EXPECT_TRUE(moved.lists[3].empty());

    SplitMoves staying;
    // Strand 2 now already sits in a, at position 1 of {0, 2}, so it stays and no list needs
    // reforming.
    routing.lists[0] = {0, 2};
    routing.lists[1] = {4, 6, 8};
    ASSERT_TRUE(moveChangedStrands(fixture.plan, *fixture.strands, routing, {2}, staying));
    EXPECT_EQ(staying.stay[0], (std::vector<uint32_t>{2}));
    EXPECT_EQ(staying.stayAt[0], (std::vector<uint32_t>{1}));
    EXPECT_FALSE(staying.anyReformed());
}

TEST(SplitRouting, AStrandPastTheEndOrInNoListCannotMove) {
    const AllToA fixture;
    SplitRouting routing;
    routing.lists[0] = {0, 1, 2};
    SplitMoves moves;
    // The set holds strands 0 to 9, so 10 is the first index past the end.
    EXPECT_FALSE(moveChangedStrands(fixture.plan, *fixture.strands, routing, {10}, moves));
    // Strand 1 is in a list but 5 is in none, and one such strand makes the whole call fail.
    EXPECT_FALSE(moveChangedStrands(fixture.plan, *fixture.strands, routing, {1, 5}, moves));
}

} // namespace
} // namespace velloran
