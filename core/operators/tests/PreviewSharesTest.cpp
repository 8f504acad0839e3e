/*
 * Checks how previewShares picks the share of strands to draw and the share to evaluate. It takes
 * the expected strand count, the segments per strand, the wanted density, a point budget (0 for
 * none) and a switch for previewing all. The budget is applied before the limits on points, so a
 * preview that would be refused can pass once thinned. Whether it thinned is also reported through
 * the pointer, which may be null.
 */
#include "operators/scatter/PreviewShares.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(PreviewShares, HalvesTheSampleAsTheRootsDoubleDownToThreePercent) {
    struct Case {
        double expected;
        double sample;
    };
    // The sample halves at 10000 and at each doubling after that: 160000 gives 1/32. At 320000 it
    // would be 1/64, so the floor of 0.03 takes over.
    const Case cases[] = {{4000.0, 1.0},
                          {5000.0, 1.0},
                          {9999.0, 1.0},
                          {10000.0, 0.5},
                          {20000.0, 0.25},
                          {160000.0, 1.0 / 32.0},
                          {319999.0, 1.0 / 32.0},
                          {320000.0, static_cast<double>(0.03f)},
                          {4e7, static_cast<double>(0.03f)}};
    for (const Case& c : cases) {
        // A density of 0.01 lies below the floor, so the evaluated share has to follow the sample.
        const PreviewShares shares = previewShares(c.expected, 1, 0.01f, 0.0, false, nullptr);
        EXPECT_EQ(shares.sample, c.sample) << c.expected;
        EXPECT_EQ(shares.evaluated, c.sample) << c.expected;
        EXPECT_FALSE(shares.thinned);
        EXPECT_EQ(previewShares(c.expected, 1, 1.0f, 0.0, true, nullptr).sample, 1.0);
    }
}

TEST(PreviewShares, ThinsToThePointBudgetAndDrawsEverythingAtFullDensity) {
    bool thinned = false;
    // 1e6 strands of 9 points under a budget of 9e5 points.
    const PreviewShares budget = previewShares(1e6, 8, 1.0f, 9e5, false, &thinned);
    EXPECT_TRUE(thinned);
    EXPECT_TRUE(budget.thinned);
    EXPECT_FLOAT_EQ(budget.preview, 0.1f);
    EXPECT_EQ(budget.evaluated, static_cast<double>(budget.preview));

    const PreviewShares full = previewShares(1e6, 8, 1.0f, 0.0, false, &thinned);
    EXPECT_FALSE(thinned);
    EXPECT_EQ(full.preview, 1.0f);
    EXPECT_EQ(full.evaluated, 1.0);

    // previewAll draws every root unless the budget says otherwise.
    EXPECT_EQ(previewShares(1e6, 8, 0.2f, 0.0, true, nullptr).preview, 1.0f);
    const PreviewShares all = previewShares(1e6, 8, 0.2f, 9e5, true, &thinned);
    EXPECT_TRUE(thinned);
    EXPECT_FLOAT_EQ(all.preview, 0.1f);
    // Only a tenth is drawn, but the evaluated share stays whole.
    EXPECT_EQ(all.evaluated, 1.0);
}

TEST(PreviewShares, RefusesTooManyPointsAndStillTellsWhetherItThinned) {
    // Starts as true, so that the false below proves the flag is written before the throw.
    bool thinned = true;
    EXPECT_EQ(optest::thrownMessage([&] { previewShares(2e7, 8, 0.5f, 0.0, false, &thinned); }),
              "Scatter: the preview would have 90M points (10000k strands x 9): lower the "
              "preview density, density or the Resample's segments");
    EXPECT_FALSE(thinned);
    // The preview limit holds only without a budget; memory always.
    EXPECT_NO_THROW(previewShares(2e7, 8, 0.5f, 1e12, false, nullptr));
    EXPECT_EQ(optest::thrownMessage([&] { previewShares(5e7, 8, 1.0f, 1e12, false, &thinned); }),
              "Scatter: 450M points (strands x 9) is more than memory holds: lower the density "
              "or the Resample's segments");
    EXPECT_FALSE(thinned);
    // The same strands pass under a small budget, which thins them first.
    EXPECT_EQ(optest::thrownMessage([&] { previewShares(5e7, 8, 1.0f, 1e6, false, &thinned); }),
              "");
    EXPECT_TRUE(thinned);
    // Rounded as the "C" locale prints them: 60.5M points to even.
    EXPECT_EQ(optest::thrownMessage([&] { previewShares(1e6, 120, 0.5f, 0.0, false, nullptr); }),
              "Scatter: the preview would have 60M points (500k strands x 121): lower the "
              "preview density, density or the Resample's segments");
}

} // namespace
} // namespace velloran
