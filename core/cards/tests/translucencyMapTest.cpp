/*
 * Checks the map derived from card thickness: the thickness is box blurred twice, with a radius
 * that grows with the map size, and then turned into 1 - exp(-0.5 x thickness).
 */
#include "cards/translucencyMap.h"

#include "cards/detail/cardMapTexels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(TranslucencyBlurRadius, IsTheSizeOver512Rounded) {
    // The sizes sit on both sides of each rounding step: 767 / 512 is 1.498 and gives 1, 768 / 512
    // is 1.5 and gives 2. The radius never drops below 1, even for a negative size.
    const std::pair<int32_t, int32_t> cases[] = {{8, 1},    {767, 1},  {768, 2},  {1279, 2},
                                                 {1280, 3}, {2048, 4}, {4096, 8}, {-5, 1}};
    for (const auto& [size, radius] : cases)
        EXPECT_EQ(translucencyBlurRadius(size), radius) << size;
}

TEST(TranslucencyMap, BlursTwiceAndFallsOffExponentially) {
    CardMaps maps = detail::zeroCardMaps(8, false);
    EXPECT_EQ(translucencyMap(maps), std::vector<float>(64, 0.0f));

    maps.thickness.assign(64, 1e6f);
    for (const float v : translucencyMap(maps))
        EXPECT_GT(v, 0.99f);

    // One texel of 9 in the middle: two passes of a radius-1 box spread it as (1, 2, 3, 2, 1)/9
    // per axis.
    maps.thickness.assign(64, 0.0f);
    // The 81 cancels the 1/9 of each axis, leaving plain products of the weights: 3 x 3 = 9 in the
    // middle, or 1 - exp(-4.5) = 0.989, and 1 at the corners of the spread, or 0.393.
    maps.thickness[4 * 8 + 4] = 81.0f;
    const std::vector<float> v = translucencyMap(maps);
    const float weights[5] = {1, 2, 3, 2, 1};
    for (int y = 2; y <= 6; ++y)
        for (int x = 2; x <= 6; ++x) {
            const double blurred = weights[y - 2] * weights[x - 2];
            EXPECT_NEAR(v[static_cast<std::size_t>(y * 8 + x)], 1.0 - std::exp(-0.5 * blurred),
                        1e-5)
                << x << ", " << y;
        }
    // The blur reaches two texels from (4, 4), so the corner keeps a thickness of exactly 0.
    EXPECT_EQ(v[0], 0.0f);
}

} // namespace
} // namespace velloran
