#include "strands/NoiseTable.h"

#include "strands/GradientNoise.h"
#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kTableSeed = 99;

TEST(NoiseTable, ClampsTheOctaveCount) {
    struct Case {
        int32_t octaves;
        int32_t expected;
    };
    for (const Case c : {Case{12, 8}, Case{0, 1}, Case{-4, 1}, Case{5, 5}})
        EXPECT_EQ(NoiseTable(kTableSeed, c.octaves).octaveCount(), c.expected) << c.octaves;
    const float weights[] = {0.5f, 0.0f, 2.0f};
    const NoiseTable weighted(kTableSeed, 3, weights);
    EXPECT_EQ(weighted.weight(1), 0.0f);
    EXPECT_EQ(weighted.weight(2), 2.0f);
    EXPECT_EQ(NoiseTable(kTableSeed, 3).weight(0), 1.0f);
}

TEST(NoiseTable, SamplesMatchVectorFbm) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
    std::vector<Vec3f> zWalk, diagonal, scattered;
    for (int i = 0; i < 300; ++i) {
        const float t = static_cast<float>(i);
        zWalk.push_back({1.3f, -0.7f, 0.037f * t});
        diagonal.push_back({0.011f * t, 0.023f * t, -0.031f * t});
        scattered.push_back({coord(rng), coord(rng), coord(rng)});
    }
    const float weights[] = {1.0f, 0.0f, 0.6f, 0.3f, 1.0f, 0.5f, 0.25f, 1.0f};
    struct Case {
        const char* name;
        const std::vector<Vec3f>* walk;
        int32_t octaves;
        const float* weights;
        int32_t reference;
    };
    const Case cases[] = {
        {"z walk", &zWalk, 4, nullptr, 4},
        {"z walk weighted", &zWalk, 8, weights, 8},
        {"diagonal", &diagonal, 3, weights, 3},
        {"scattered", &scattered, 5, nullptr, 5},
        {"12 octaves use 8", &zWalk, 12, nullptr, 8},
        {"0 octaves use 1", &diagonal, 0, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseTable table(kTableSeed, c.octaves, c.weights);
        for (const Vec3f& p : *c.walk)
            ASSERT_TRUE(vec3Near(table.sample(p),
                                 vectorFbmNoise(p, kTableSeed, c.reference, c.weights), 1e-6f))
                << p;
    }
}

TEST(NoiseTable, NaNSampleLeavesTheCachesUsable) {
    NoiseTable table(kTableSeed, 3);
    const Vec3f p{0.4f, 0.6f, 0.2f};
    const Vec3f before = table.sample(p);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    table.sample({nan, nan, nan});
    table.sample({0.4f, nan, 0.7f});
    EXPECT_TRUE(vec3Near(table.sample(p), before, 0));
    EXPECT_TRUE(vec3Near(table.sample({0.4f, 0.6f, 0.9f}),
                         vectorFbmNoise({0.4f, 0.6f, 0.9f}, kTableSeed, 3), 1e-6f));
}

} // namespace
} // namespace velloran
