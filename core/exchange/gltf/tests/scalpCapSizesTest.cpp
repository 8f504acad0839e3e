/*
 * Checks the cap's texture side and its distance from the scalp, both computed without building a
 * scene.
 */
#include "exchange/gltf/scalpCapSizes.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ScalpCapSizes, TextureSizeClampsARequestElseTakesTheFallback) {
    // A positive request is clamped to 16..16384. Otherwise a positive fallback is taken
    // unclamped, as 4 shows, and failing both the side is 2048.
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> cases = {
        {0, 0, 2048},      {0, 1024, 1024}, {0, 4, 4},        {5, 1024, 16},
        {20000, 0, 16384}, {-1, -1, 2048},  {512, 4096, 512}, {16384, 0, 16384},
    };
    for (const auto& [requested, fallback, size] : cases)
        EXPECT_EQ(scalpTextureSize(requested, fallback), size) << requested << ", " << fallback;
}

TEST(ScalpCapSizes, OffsetIsAFractionOfTheLargestSide) {
    // The sides are 20, 30 and 25, and 30 * 0.004 = 0.12.
    const ScalpMesh box({{-10, 5, 0}, {10, 35, 25}, {0, 20, 10}}, {{0, 1, 2}});
    EXPECT_FLOAT_EQ(scalpCapOffset(box), 0.12f);
    const ScalpMesh flat({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}});
    EXPECT_FLOAT_EQ(scalpCapOffset(flat), 0.04f);
    EXPECT_EQ(scalpCapOffset(ScalpMesh()), 0.0f);
}

} // namespace
} // namespace velloran
