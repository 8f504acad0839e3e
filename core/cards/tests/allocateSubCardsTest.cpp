/*
 * Compares the sub-card counts given to strand groups with a table of strand counts, wanted
 * numbers, least strands and budgets, one rule per row.
 */
#include "cards/allocateSubCards.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(AllocateSubCards, GroupsGetSubCardsTheirStrandsCanFillWithinTheBudget) {
    struct Case {
        const char* name;
        std::vector<uint64_t> counts;
        int wanted;
        int minStrands;
        int budget;
        std::vector<int32_t> expected;
    };
    // With minStrands 3, ten strands fill 10 / 3 = 3 sub-cards and four fill 1. A budget of 3 then
    // takes one from the first group, since 10 / 3 strands per sub-card is less than 4 / 1.
    const Case cases[] = {
        {"no budget", {10, 4}, 4, 3, 0, {3, 1}},
        {"the fewest strands per sub-card give up first", {10, 4}, 4, 3, 3, {2, 1}},
        {"never below one sub-card", {10, 4}, 4, 3, 1, {1, 1}},
        {"below minStrands: none", {2, 3, 0}, 4, 3, 0, {0, 1, 0}},
        {"minStrands 0 counts as 1", {0, 1, 5}, 2, 0, 0, {0, 1, 2}},
        {"wanted 0 counts as 1", {9}, 0, 1, 0, {1}},
        // Ratios 20/4 = 5 and 10/2 = 5 tie: the lower group first, then 20/3 against 5.
        {"ties go to the lower group", {20, 10}, 4, 5, 5, {3, 2}},
        {"then 10/2 = 5 is below 20/3", {20, 10}, 4, 5, 4, {3, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allocateSubCards(c.counts, c.wanted, c.minStrands, c.budget), c.expected)
            << c.name << " budget " << c.budget;
}

} // namespace
} // namespace velloran
