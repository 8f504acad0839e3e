/*
 * Checks how reduceCardMaps shrinks square maps by merging blocks of factor x factor texels.
 * Coverage is a plain mean, attributes such as rootU are weighted by coverage, and tangents come
 * out at unit length. numberedMaps gives each channel its own range of values, so a mixed-up
 * channel would show as a wrong number.
 */
#include "cards/reduceCardMaps.h"

#include "cards/detail/cardMapTexels.h"

#include <gtest/gtest.h>

#include <numeric>

namespace velloran {
namespace {

// Every channel holds distinct values: texel t of a single channel k reads k + t / 100.
CardMaps numberedMaps(int32_t size) {
    CardMaps maps = detail::zeroCardMaps(size, true);
    float base = 0.0f;
    for (auto channel :
         {&CardMaps::coverage, &CardMaps::depth, &CardMaps::ao, &CardMaps::rootU, &CardMaps::rootV,
          &CardMaps::seed, &CardMaps::rootToTip, &CardMaps::clumpId, &CardMaps::iridescence,
          &CardMaps::thickness, &CardMaps::tangent, &CardMaps::normal, &CardMaps::color}) {
        std::vector<float>& values = maps.*channel;
        for (std::size_t t = 0; t < values.size(); ++t)
            values[t] = base + static_cast<float>(t) / 100.0f;
        // Channels start 1 apart and values step by 0.01, so the ranges stay separate up to 100
        // values per channel; colour at size 4 has 48. Colour comes last and starts at 12.
        base += 1.0f;
    }
    return maps;
}

TEST(ReduceCardMaps, FactorsOfOneOrLessCopy) {
    const CardMaps maps = numberedMaps(4);
    for (const int32_t factor : {-3, 0, 1}) {
        const CardMaps copy = reduceCardMaps(maps, factor);
        EXPECT_EQ(copy.size, 4);
        EXPECT_EQ(copy.coverage, maps.coverage);
        EXPECT_EQ(copy.color, maps.color);
        EXPECT_EQ(copy.normal, maps.normal);
    }
}

TEST(ReduceCardMaps, AnUncoveredBlockIsAPlainMean) {
    CardMaps maps = numberedMaps(2);
    maps.coverage.assign(4, 0.0f);
    // The first two tangents cancel and the others are zero, so the mean has no direction and the
    // result falls back to (0, 1, 0).
    maps.tangent = {1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    maps.thickness = {1.0f, 2.0f, 3.0f, 6.0f};
    const CardMaps reduced = reduceCardMaps(maps, 2);
    ASSERT_EQ(reduced.size, 1);
    EXPECT_EQ(reduced.coverage[0], 0.0f);
    EXPECT_FLOAT_EQ(reduced.thickness[0], 3.0f);
    EXPECT_FLOAT_EQ(reduced.depth[0], 1.015f);
    // Green sits at indices 1, 4, 7 and 10 with a mean of 5.5, hence 12 + 0.055.
    EXPECT_FLOAT_EQ(reduced.color[1], 12.055f);
    EXPECT_EQ(reduced.tangent, (std::vector<float>{0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(reduced.hasIridescence);
}

TEST(ReduceCardMaps, WeightsAttributesByCoverageAndAveragesCoverage) {
    CardMaps maps = detail::zeroCardMaps(8, false);
    for (std::size_t t = 0; t < 64; ++t) {
        maps.coverage[t] = static_cast<float>((t * 7) % 5) / 4.0f;
        maps.rootU[t] = static_cast<float>(t);
        maps.normal[3 * t] = 1.0f;
        maps.tangent[3 * t + 1] = 2.0f;
    }
    const CardMaps reduced = reduceCardMaps(maps, 2);
    ASSERT_EQ(reduced.size, 4);
    ASSERT_EQ(reduced.coverage.size(), 16u);
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 4; ++i) {
            // The first block holds texels 0, 1, 8 and 9 with coverage 0, 0.5, 0.25 and 0.75. Its
            // coverage becomes 1.5 / 4 = 0.375 and its rootU (0.5 + 2 + 6.75) / 1.5, about 6.17,
            // where a plain mean would give 4.5.
            float coverage = 0.0f;
            float weighted = 0.0f;
            for (int r = 0; r < 2; ++r)
                for (int q = 0; q < 2; ++q) {
                    const auto s = static_cast<std::size_t>((2 * a + r) * 8 + 2 * i + q);
                    coverage += maps.coverage[s];
                    weighted += maps.coverage[s] * maps.rootU[s];
                }
            const auto f = static_cast<std::size_t>(a * 4 + i);
            EXPECT_FLOAT_EQ(reduced.coverage[f], coverage / 4.0f);
            if (coverage > 0.0f) {
                EXPECT_FLOAT_EQ(reduced.rootU[f], weighted / coverage);
            }
            // The input tangents have length 2, so a 1 here shows that the result is normalised.
            EXPECT_EQ(reduced.tangent[3 * f + 1], 1.0f);
            EXPECT_EQ(reduced.normal[3 * f], 1.0f);
        }
}

TEST(ReduceCardMaps, AFactorAboveTheSizeIsClampedToIt) {
    const CardMaps maps = numberedMaps(3);
    // The factor becomes 3, so one block takes in the nine texels: 0.36 / 9 = 0.04.
    const CardMaps reduced = reduceCardMaps(maps, 50);
    ASSERT_EQ(reduced.size, 1);
    const float sum = std::accumulate(maps.coverage.begin(), maps.coverage.end(), 0.0f);
    EXPECT_FLOAT_EQ(reduced.coverage[0], sum / 9.0f);
}

} // namespace
} // namespace velloran
