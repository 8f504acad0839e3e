/*
 * Checks how guides are resampled into rows of offsets, and where each row's root and normal come
 * from. A row holds an x, a y and a z block of `stride` floats, measured from the guide's first
 * sample. The tests run prepareGuideRows() with and without a scalp, a rest pose, smoothing and
 * several threads, and compare many results exactly.
 */
#include "operators/interpolate/GuideRows.h"

#include "guides/Guide.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Guides standing up from the plane z = 0 of one triangle, the first rooted on it.
std::vector<Guide> standingGuides() {
    std::vector<Guide> guides(2);
    // The root lies on triangle 0 at (0.25, 0.25), but the first point is at (0.3, 0.3, 0.1), so a
    // test can tell which of the two was used. The -1 below marks a guide off the scalp.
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
    // 33 samples are padded to 36, so a guide takes 3 * 36 = 108 floats and its last z sample sits
    // at 2 * 36 + 32 = 104.
    EXPECT_EQ(rows.stride, 36u);
    ASSERT_EQ(rows.offsets.size(), 2u * 3u * 36u);
    const float* first = rows.row(0);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_FLOAT_EQ(first[2 * 36 + 32], 2.0f) << "z of the last sample";
    EXPECT_EQ(first[2 * 36 + 33], 0.0f) << "padding stays zero";
    const float* second = rows.row(1);
    EXPECT_FLOAT_EQ(second[36 + 32], 1.0f) << "y of the last sample";
    // The length follows the polyline, 1 up and 1 along y, not the straight distance of about
    // 1.41.
    EXPECT_FLOAT_EQ(rows.lengths[1], 2.0f);
    EXPECT_EQ(rows.roots[0], (Vec3f{0.3f, 0.3f, 0.1f})) << "without a scalp: the first point";
    EXPECT_EQ(rows.hasNormal[0], 0);
}

TEST(GuideRows, TakesTheRestRootAndNormalFromTheScalp) {
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The rest pose lies 1 below the current one, so a root at z = -1 can come from neither the
    // current surface nor the guide's points.
    scalp.setRestPoints({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}});
    const std::vector<Guide> guides = standingGuides();
    const std::vector<const Guide*> usable = {&guides[0], &guides[1]};
    const GuideRows pooled = prepareGuideRows(usable, 32, true, &scalp);
    GuideRows alone;
    {
        optest::ThreadCountScope threads(1);
        alone = prepareGuideRows(usable, 32, true, &scalp);
    }
    // Exact equality: the number of threads must not change a single bit.
    EXPECT_EQ(pooled.offsets, alone.offsets);
    EXPECT_EQ(pooled.roots[0], (Vec3f{0.25f, 0.25f, -1.0f})) << "the rest pose at the root";
    EXPECT_EQ(pooled.normals[0], (Vec3f{0, 0, 1}));
    EXPECT_EQ(pooled.hasNormal[0], 1);
    EXPECT_EQ(pooled.roots[1], (Vec3f{5, 5, 0})) << "off the scalp: the first point";
    EXPECT_EQ(pooled.hasNormal[1], 0);
}

// A smoothed row's first sample moves by rounding with the rest of the guide: a guide combed
// about its first point keeps its root bit for bit all the same, on a scalp without a rest pose
// and without a scalp, smoothed or not.
TEST(GuideRows, ACombedGuideKeepsItsRootExactly) {
    const ScalpMesh scalp({{-20, 0, -20}, {20, 0, -20}, {0, 0, 20}}, {{0, 1, 2}});
    std::vector<Guide> guides(24);
    for (std::size_t g = 0; g < guides.size(); ++g) {
        const float a = 0.37f * static_cast<float>(g);
        const Vec3f root{0.4669f + 0.113f * a, 10.9786f - 0.071f * a, 0.0131f * a};
        // The last guide gets 0.43 + 0.3 = 0.73, still below 1, so all these roots stay within the
        // triangle.
        guides[g].root = {0, 0.2f + 0.01f * static_cast<float>(g), 0.3f};
        for (int i = 0; i < 9; ++i) {
            const float t = static_cast<float>(i);
            guides[g].points.push_back(
                root + Vec3f{0.3f * std::sin(a + 0.2f * t), 0.15f * t, -1.5f * t + 0.02f * t * t});
        }
    }
    std::vector<Guide> combed = guides;
    // Starts at point 1, so the roots stay untouched while the shift grows towards the tip.
    for (std::size_t g = 0; g < combed.size(); ++g)
        for (std::size_t i = 1; i < combed[g].points.size(); ++i)
            combed[g].points[i] += Vec3f{0.05f, -0.01f, 0.03f} * (static_cast<float>(i + g) * 0.1f);
    // These point into the two vectors, which must not grow from here on.
    std::vector<const Guide*> before;
    std::vector<const Guide*> after;
    for (std::size_t g = 0; g < guides.size(); ++g) {
        before.push_back(&guides[g]);
        after.push_back(&combed[g]);
    }
    for (const bool smooth : {true, false})
        for (const ScalpMesh* on : {&scalp, static_cast<const ScalpMesh*>(nullptr)}) {
            SCOPED_TRACE(std::string(smooth ? "smoothed" : "as drawn") +
                         (on ? ", on a scalp" : ", no scalp"));
            const GuideRows old = prepareGuideRows(before, 24, smooth, on);
            const GuideRows now = prepareGuideRows(after, 24, smooth, on);
            for (std::size_t g = 0; g < guides.size(); ++g) {
                // The scalp lies at y = 0 and the first points near y = 10, so taking the root
                // from the surface would show at once.
                EXPECT_EQ(old.roots[g], guides[g].points[0]) << g;
                EXPECT_EQ(now.roots[g], guides[g].points[0]) << g;
            }
            EXPECT_NE(old.offsets, now.offsets) << "the rows follow the comb";
        }
}

} // namespace
} // namespace velloran
