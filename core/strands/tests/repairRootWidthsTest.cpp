/*
 * Checks repairRootWidths, which replaces zero, negative or non-finite widths at the first point
 * of each strand and returns how many it replaced. Each table case builds a set, keeps a copy,
 * repairs the set and compares all widths in point order.
 */
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// Only the number of points matters here, so the points are all left at their default.
StrandSet strandsWithWidths(const std::vector<std::vector<float>>& widths) {
    StrandSet set;
    for (std::size_t i = 0; i < widths.size(); ++i)
        set.addStrand(i, std::vector<Vec3f>(widths[i].size()), widths[i], {});
    return set;
}

TEST(RepairRootWidths, ReplacesUnusableRootsWithTheFallbackChain) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<std::vector<float>> widths;
        float fallback;
        uint64_t repaired;
        std::vector<float> expected;
    };
    // The replacement is the strand's own largest usable width, then the first valid root in the
    // set, then the argument. In the second case strand 0 has only zeros, so it takes 0.4 from
    // strand 1 and not 0.7 from strand 2. Widths after the root stay as they were, even 0 or NaN.
    const Case cases[] = {
        {"largest width of the strand", {{0, 0.3f, 0.2f}}, 9, 1, {0.3f, 0.3f, 0.2f}},
        {"first valid root of the set",
         {{0, 0}, {0.4f, 0.1f}, {0.7f}},
         9,
         1,
         {0.4f, 0, 0.4f, 0.1f, 0.7f}},
        {"fallback", {{0, 0}, {-1, nan}}, 0.25f, 2, {0.25f, 0, 0.25f, nan}},
        {"non-finite roots", {{inf, 2}, {nan, 1}}, 9, 2, {2, 2, 1, 1}},
        {"empty strands are skipped", {{}, {0.5f}}, 9, 0, {0.5f}},
        {"nothing to repair", {{0.1f, 0.2f}}, 9, 0, {0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrandSet set = strandsWithWidths(c.widths);
        // Taken before the repair, to show that changing one set does not reach a copy of it.
        const StrandSet before = set;
        EXPECT_EQ(set.repairRootWidths(c.fallback), c.repaired);
        const std::vector<float>& w = set.widths.get();
        ASSERT_EQ(w.size(), c.expected.size());
        for (std::size_t i = 0; i < w.size(); ++i) {
            // NaN is unequal to itself, so it needs a test of its own.
            if (std::isnan(c.expected[i])) {
                EXPECT_TRUE(std::isnan(w[i])) << i;
            } else {
                EXPECT_EQ(w[i], c.expected[i]) << i;
            }
        }
        if (c.repaired > 0) {
            EXPECT_NE(before.widths.get(), w) << "the copy must keep its widths";
        }
    }
    StrandSet notPerPoint = strandsWithWidths({{0, 0}});
    // Without one width per point there is no root entry to repair, so the count must be 0.
    notPerPoint.widths.reset();
    EXPECT_EQ(notPerPoint.repairRootWidths(1), 0u);
}

} // namespace
} // namespace velloran
