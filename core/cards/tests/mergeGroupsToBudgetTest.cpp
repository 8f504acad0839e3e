/*
 * Checks how mergeGroupsToBudget folds strand groups together when too many of them reach the
 * minimum strand count. strandsAt turns a list of x positions into strands, and a parallel list of
 * group ids is rewritten in place and compared with the expected one. New ids follow the order in
 * which the seeds are picked, and -1 marks a strand that stays without a group.
 */
#include "cards/mergeGroupsToBudget.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using namespace fixtures;

// Strands whose first points lie at x = the given positions.
StrandSet strandsAt(const std::vector<float>& xs) {
    // The strands have the same height and direction, so group centroids differ in x alone and
    // distances can be read off the list.
    StrandBuilder builder;
    for (float x : xs)
        builder.add(line({x, 0.0f, 0.0f}, {x, 1.0f, 0.0f}));
    return builder.build();
}

TEST(MergeGroupsToBudget, SeedsStartAtTheMostPopulousGroupAndGoFarthestFirst) {
    struct Case {
        const char* name;
        std::vector<float> xs;
        std::vector<int32_t> groups;
        int budget;
        int minStrands;
        std::vector<int32_t> expected;
    };
    // Centroids at x = 0 (2 strands), 1 (3), 2 (2) and 10 (2); the last strand has no group.
    const std::vector<float> line4{0, 0, 1, 1, 1, 2, 2, 10, 10, 7};
    const std::vector<int32_t> groups4{0, 0, 1, 1, 1, 2, 2, 3, 3, -1};
    // In the first case the seeds are group 1 (new id 0) and group 3 (new id 1), 9 away from it;
    // groups 0 and 2 lie 1 from the first seed and join it.
    const Case cases[] = {
        {"group 1 has the most strands, 3 lies farthest from it",
         line4,
         groups4,
         2,
         2,
         {0, 0, 0, 0, 0, 0, 0, 1, 1, -1}},
        {"then 0 and 2 are equally far: the first",
         line4,
         groups4,
         3,
         2,
         {2, 2, 0, 0, 0, 0, 0, 1, 1, -1}},
        {"coincident centroids stop the seeds early",
         {0, 0, 0, 0, 5, 5, 5, 5},
         {0, 0, 1, 1, 2, 2, 3, 3},
         3,
         1,
         {0, 0, 0, 0, 1, 1, 1, 1}},
        {"a group of one strand is merged too",
         {0, 0, 0, 5, 5, 5, 9},
         {0, 0, 0, 1, 1, 1, 2},
         2,
         1,
         {0, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> groups = c.groups;
        mergeGroupsToBudget(strandsAt(c.xs), groups, c.budget, c.minStrands);
        EXPECT_EQ(groups, c.expected) << c.name;
    }
}

TEST(MergeGroupsToBudget, NothingChangesWithinTheBudget) {
    const StrandSet strands = strandsAt({0, 0, 0, 5, 5, 5, 9});
    const std::vector<int32_t> start{0, 0, 0, 1, 1, 1, 2};
    // A budget of -1 is no budget either. With a minimum of 1 the third group counts too, and
    // three groups just fit a budget of 3.
    struct Case {
        int budget;
        int minStrands;
    };
    // Two viable groups (the third has one strand) fit a budget of two; 0 is no budget.
    for (const Case& c : {Case{2, 3}, Case{0, 1}, Case{-1, 1}, Case{3, 1}}) {
        std::vector<int32_t> groups = start;
        mergeGroupsToBudget(strands, groups, c.budget, c.minStrands);
        EXPECT_EQ(groups, start) << c.budget << " " << c.minStrands;
    }
}

} // namespace
} // namespace velloran
