#include "cards/strandGroupSpine.h"

#include "cardFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(StrandGroupSpine, TakesTheMedianOfEachCoordinate) {
    // Three straight strands along +y; the median is the middle one in x and the lowest two in z.
    StrandSet strands;
    fixtures::addStraightStrand(strands, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.0f);
    fixtures::addStraightStrand(strands, {0.3f, 0.0f, 0.1f}, {0.3f, 1.0f, 0.1f}, 1.0f);
    fixtures::addStraightStrand(strands, {-0.1f, 0.0f, 0.5f}, {-0.1f, 1.0f, 0.5f}, 1.0f);
    const std::vector<Vec3f> spine = strandGroupSpine(strands, {0, 1, 2});
    ASSERT_EQ(spine.size(), 33u);
    // Every strand reaches y = 1: the spine goes 1 % further.
    for (std::size_t i = 0; i < 33; ++i)
        EXPECT_TRUE(vec3Near(spine[i], {0.0f, 1.01f * static_cast<float>(i) / 32.0f, 0.1f}, 1e-5f))
            << i;
}

TEST(StrandGroupSpine, ReachesNineTipsInTenFromTenStrandsOn) {
    // Strands along +y of lengths 1.0, 1.1, ...: the median strand is the spine, which then
    // reaches the 0.9 quantile of the tips from ten strands on and the farthest tip below.
    struct Case {
        int count;
        float median;
        float reach;
    };
    for (const Case& c : {Case{9, 1.4f, 1.8f}, Case{10, 1.5f, 1.8f}, Case{11, 1.5f, 1.9f}}) {
        StrandSet strands;
        for (int s = 0; s < c.count; ++s)
            fixtures::addStraightStrand(strands, {0.0f, 0.0f, 0.0f},
                                        {0.0f, 1.0f + 0.1f * static_cast<float>(s), 0.0f}, 1.0f);
        const std::vector<Vec3f> spine = strandGroupSpine(strands, fixtures::allStrands(strands));
        EXPECT_NEAR(spine.back().y, c.reach + 0.01f * c.median, 1e-5f) << c.count;
        EXPECT_NEAR(spine[16].y, 0.5f * (c.reach + 0.01f * c.median), 1e-5f) << "evenly spaced";
    }
}

TEST(StrandGroupSpine, LeavesAPointSpineUnchanged) {
    StrandSet strands;
    strands.addStrand(0, {{1, 2, 3}, {1, 2, 3}}, {}, {});
    const std::vector<Vec3f> spine = strandGroupSpine(strands, {0});
    EXPECT_EQ(spine, std::vector<Vec3f>(33, Vec3f{1, 2, 3}));
}

TEST(SpineFrames, StartFromTheScalpNormalAtTheRoot) {
    const std::vector<Vec3f> spine = strandGroupSpine(fixtures::oneStrand(), {0});
    const std::vector<StrandFrame> free = spineFrames(spine, nullptr);
    ASSERT_EQ(free.size(), 33u);
    // Tangent +y, so (0, 1, 0) is parallel: the normal is anyPerpendicular of the tangent.
    EXPECT_TRUE(vec3Near(free[0].normal, anyPerpendicular({0, 1, 0}), 1e-6f));

    const auto plane = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    std::vector<Vec3f> lying(33);
    for (std::size_t i = 0; i < 33; ++i)
        lying[i] = {0.0f, 0.1f, static_cast<float>(i) / 32.0f};
    for (const ScalpMesh* scalp : {static_cast<const ScalpMesh*>(nullptr), plane.get()}) {
        const std::vector<StrandFrame> frames = spineFrames(lying, scalp);
        for (const StrandFrame& f : frames) {
            EXPECT_TRUE(vec3Near(f.normal, {0, 1, 0}, 1e-6f));
            EXPECT_TRUE(vec3Near(f.binormal, cross(f.tangent, f.normal), 1e-6f));
        }
    }
    const ScalpMesh down({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}}, {{0, 1, 2}});
    EXPECT_TRUE(vec3Near(spineFrames(lying, &down)[0].normal, {0, -1, 0}, 1e-6f));
    const ScalpMesh noTriangles;
    EXPECT_TRUE(vec3Near(spineFrames(lying, &noTriangles)[0].normal, {0, 1, 0}, 1e-6f));
}

} // namespace
} // namespace velloran
