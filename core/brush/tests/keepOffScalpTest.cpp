#include "brush/keepOffScalp.h"

#include "brush/guideGeometry.h"
#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(keepOffScalp, APolylineThroughTheSphereIsLiftedKeepingItsLengths) {
    const auto sphere = brushtest::unitSphere();
    std::vector<Vec3f> through;
    for (int i = 0; i <= 8; ++i)
        through.push_back({-1.2f + 0.3f * static_cast<float>(i), 0.05f, 0.9f});
    const float clearance = 0.05f;
    const auto lifted = keepOffScalp(through, *sphere, clearance);
    ASSERT_EQ(lifted.size(), through.size());
    const auto before = segmentLengths(through);
    const auto after = segmentLengths(lifted);
    for (std::size_t i = 1; i < lifted.size(); ++i) {
        EXPECT_NEAR(after[i], before[i], 1e-5f) << i;
        const SurfacePoint surface = sphere->closestPoint(lifted[i], 1e9f);
        EXPECT_GE(dot(lifted[i] - surface.position, normalized(surface.normal)),
                  clearance - 1e-5f)
            << i;
    }
    EXPECT_NE(lifted, through);
}

TEST(keepOffScalp, AHighPolylineStaysAndShortOnesPass) {
    const auto sphere = brushtest::unitSphere();
    const std::vector<Vec3f> high{{0, 0, 1.5f}, {0, 0, 2.0f}, {0.3f, 0, 2.3f}};
    const auto kept = keepOffScalp(high, *sphere, 0.1f);
    for (std::size_t i = 0; i < high.size(); ++i) {
        EXPECT_NEAR(kept[i].x, high[i].x, 1e-5f);
        EXPECT_NEAR(kept[i].z, high[i].z, 1e-5f);
    }
    const std::vector<Vec3f> single{{0, 0, 0}};
    EXPECT_EQ(keepOffScalp(single, *sphere, 0.1f), single);
    EXPECT_EQ(keepOffScalp(high, ScalpMesh(), 0.1f), high);
}

} // namespace
} // namespace velloran
