/*
 * Checks how a list of indices becomes half-open runs [begin, end): neighbours in sorted order
 * join when they differ by at most the gap, and neither order nor duplicates matter.
 */
#include "display/groupIndexRuns.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velloran {
namespace {

TEST(GroupIndexRuns, RunsOfAscendingAndUnorderedLists) {
    using Runs = std::vector<std::pair<uint64_t, uint64_t>>;
    struct Case {
        std::vector<uint32_t> indices;
        uint32_t gap;
        Runs runs;
    };
    // A run also covers indices the list lacks: 0 and 64 at gap 64 give [0, 65). The largest
    // 32-bit index needs a 64-bit end, one past it.
    const Case cases[] = {
        {{1, 2, 3, 10, 11}, 4, {{1, 4}, {10, 12}}},
        {{0, 64}, 64, {{0, 65}}},
        {{0, 65}, 64, {{0, 1}, {65, 66}}},
        {{10, 3, 3}, 64, {{3, 11}}},
        {{10, 3, 3}, 4, {{3, 4}, {10, 11}}},
        {{5, 5}, 1, {{5, 6}}},
        {{0xFFFFFFFFu}, 1, {{0xFFFFFFFFull, 0x100000000ull}}},
        {{}, 4, {}},
    };
    for (const Case& c : cases) {
        Runs got;
        for (const IndexRun& run : groupIndexRuns(c.indices, c.gap))
            got.emplace_back(run.begin, run.end);
        EXPECT_EQ(got, c.runs) << "gap " << c.gap << ", " << c.indices.size() << " indices";
    }
}

TEST(GroupIndexRuns, UnorderedListGivesTheRunsOfItsSortedSet) {
    const std::vector<uint32_t> unordered{40, 7, 300, 7, 8, 41, 299};
    const std::vector<uint32_t> sorted{7, 8, 40, 41, 299, 300};
    // Gaps 1 and 4 give three runs, [7, 9), [40, 42) and [299, 301); 64 joins the first two into
    // [7, 42), and 1000 joins all three into [7, 301).
    for (const uint32_t gap : {1u, 4u, 64u, 1000u}) {
        const std::vector<IndexRun> a = groupIndexRuns(unordered, gap);
        const std::vector<IndexRun> b = groupIndexRuns(sorted, gap);
        ASSERT_EQ(a.size(), b.size()) << gap;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].begin, b[i].begin);
            EXPECT_EQ(a[i].end, b[i].end);
            EXPECT_LT(a[i].begin, a[i].end);
        }
    }
}

} // namespace
} // namespace velloran
