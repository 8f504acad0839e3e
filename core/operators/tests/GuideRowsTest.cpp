#include "operators/interpolate/GuideRows.h"

#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

// Guides standing up from the plane z = 0 of one triangle, the first rooted on it.
std::vector<Guide> standingGuides() {
    std::vector<Guide> guides(2);
    guides[0].root = {0, 0.25f, 0.25f};
    guides[0].points = {{0.3f, 0.3f, 0.1f}, {0.3f, 0.3f, 2.1f}};
    guides[1].root = {-1, 0, 0};
    guides[1].points = {{5, 5, 0}, {5, 5, 1}, {5, 6, 1}};
    return guides;
}

TEST(GuideRows, StoresOffsetsFromTheFirstSampleInPaddedBlocks) {
    const std::vector<Guide> guides = standingGuides();
    const std::vector<const Guide*> usable = {&guides[0], &guides[1]};
    const GuideRows rows = prepareGuideRows(usable, 33, false, nullptr);
    EXPECT_EQ(rows.stride, 36u);
    ASSERT_EQ(rows.offsets.size(), 2u * 3u * 36u);
    const float* first = rows.row(0);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_FLOAT_EQ(first[2 * 36 + 32], 2.0f) << "z of the last sample";
    EXPECT_EQ(first[2 * 36 + 33], 0.0f) << "padding stays zero";
    const float* second = rows.row(1);
    EXPECT_FLOAT_EQ(second[36 + 32], 1.0f) << "y of the last sample";
    EXPECT_FLOAT_EQ(rows.lengths[1], 2.0f);
    EXPECT_EQ(rows.roots[0], (Vec3f{0.3f, 0.3f, 0.1f})) << "without a scalp: the first sample";
    EXPECT_EQ(rows.hasNormal[0], 0);
}

TEST(GuideRows, TakesTheRestRootAndNormalFromTheScalp) {
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    scalp.setRestPoints({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}});
    const std::vector<Guide> guides = standingGuides();
    const std::vector<const Guide*> usable = {&guides[0], &guides[1]};
    const GuideRows pooled = prepareGuideRows(usable, 32, true, &scalp);
    GuideRows alone;
    {
        optest::ThreadCountScope threads(1);
        alone = prepareGuideRows(usable, 32, true, &scalp);
    }
    EXPECT_EQ(pooled.offsets, alone.offsets);
    EXPECT_EQ(pooled.roots[0], (Vec3f{0.25f, 0.25f, -1.0f})) << "the rest pose at the root";
    EXPECT_EQ(pooled.normals[0], (Vec3f{0, 0, 1}));
    EXPECT_EQ(pooled.hasNormal[0], 1);
    EXPECT_EQ(pooled.roots[1], (Vec3f{5, 5, 0})) << "off the scalp: the first sample";
    EXPECT_EQ(pooled.hasNormal[1], 0);
}

} // namespace
} // namespace velloran
