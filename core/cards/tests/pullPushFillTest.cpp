/*
 * Checks pullPushFill, which averages covered texels into coarser levels and hands the result back
 * down to the empty ones, changing colour and weight in place. The image is small enough to follow
 * by hand: 4 x 4, then 2 x 2, then a single texel.
 */
#include "cards/detail/pullPushFill.h"

#include <gtest/gtest.h>

namespace velloran::detail {
namespace {

TEST(PullPushFill, EmptyTexelsTakeTheNearestCoveredAncestorsColour) {
    // A 4 x 4 image: red at (0, 0) with weight 2, blue at (3, 3) with weight 1.
    std::vector<float> color(16 * 3, 0.0f);
    std::vector<float> weight(16, 0.0f);
    color[0] = 1.0f;
    weight[0] = 2.0f;
    color[15 * 3 + 2] = 1.0f;
    weight[15] = 1.0f;
    pullPushFill(color, weight, 4);

    const auto rgb = [&](int row, int column) {
        const std::size_t t = static_cast<std::size_t>(row * 4 + column) * 3;
        return std::array<float, 3>{color[t], color[t + 1], color[t + 2]};
    };
    using Rgb = std::array<float, 3>;
    EXPECT_EQ(rgb(0, 0), (Rgb{1, 0, 0}));
    EXPECT_EQ(weight[0], 2.0f) << "covered texels keep their weight";
    EXPECT_EQ(rgb(1, 1), (Rgb{1, 0, 0})) << "same parent as the red texel";
    EXPECT_EQ(rgb(2, 2), (Rgb{0, 0, 1})) << "same parent as the blue texel";
    // Weights are capped at 1 when averaged, so the coarsest level is half red, half blue.
    EXPECT_EQ(rgb(0, 3), (Rgb{0.5f, 0, 0.5f}));
    EXPECT_EQ(rgb(3, 0), (Rgb{0.5f, 0, 0.5f}));
    EXPECT_EQ(weight[3], 1e-6f);
}

TEST(PullPushFill, AnEmptyImageStaysEmpty) {
    // Size 1 has no coarser level and 5 is no power of two. With nothing covered, the tiny weight
    // of filled texels must not appear either.
    for (const int32_t size : {1, 5}) {
        SCOPED_TRACE(size);
        const auto n = static_cast<std::size_t>(size * size);
        std::vector<float> color(n * 3, 0.0f);
        std::vector<float> weight(n, 0.0f);
        pullPushFill(color, weight, size);
        EXPECT_EQ(color, std::vector<float>(n * 3, 0.0f));
        EXPECT_EQ(weight, std::vector<float>(n, 0.0f));
    }
}

} // namespace
} // namespace velloran::detail
