#include "cards/StrandSample.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

std::vector<Vec3f> straightSpine() {
    std::vector<Vec3f> spine;
    for (int i = 0; i <= 32; ++i)
        spine.push_back({0.0f, static_cast<float>(i) / 32.0f, 0.0f});
    return spine;
}

TEST(StrandSamples, WalkTheSpineForwardOnly) {
    StrandSet strands;
    // A hairpin: up to y = 0.5 and back down; then a strand whose second sample lies exactly
    // halfway between stations 0 and 1.
    strands.addStrand(0, {{0.1f, 0.0f, 0.0f}, {0.1f, 0.5f, 0.0f}, {0.1f, 0.0f, 0.0f}}, {}, {});
    strands.addStrand(1, {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f / 32.0f, 0.0f}}, {}, {});
    const std::vector<Vec3f> spine = straightSpine();
    const std::vector<StrandSample> samples = strandSamples(strands, {0, 1}, spine, 5);
    ASSERT_EQ(samples.size(), 10u);
    // The hairpin keeps station 16 on its way back; station 1 wins the tie at 1/64.
    const uint64_t stations[] = {0, 8, 16, 16, 16, 0, 0, 1, 1, 1};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].station, stations[i]) << i;
        const Vec3f point = i < 5 ? Vec3f{0.1f, (i <= 2 ? i : 4 - i) * 0.25f, 0.0f}
                                  : Vec3f{0.0f, static_cast<float>(i - 5) / 128.0f, 0.0f};
        EXPECT_TRUE(vec3Near(samples[i].offset, point - spine[stations[i]], 1e-6f)) << i;
    }
    EXPECT_TRUE(strandSamples(strands, {}, spine, 5).empty());
}

} // namespace
} // namespace velloran
