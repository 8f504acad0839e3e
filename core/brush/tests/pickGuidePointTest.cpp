/*
 * Builds small guide hierarchies and checks which guide pickGuidePoint returns for a pick at
 * screen position 0,0 with radius 5. The projection is the identity on x and y, so world offsets
 * read directly as pixels, while depth runs down from z 10. Guide ids tell which one won.
 */
#include "brush/pickGuidePoint.h"

#include "brush/ScalpVisibility.h"
#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// Screen positions from world x and y, depth along -z from z = 10.
ToolView flatView() {
    ToolView view;
    view.customProject = [](const Vec3f& p, float* x, float* y) {
        *x = p.x;
        *y = p.y;
        return true;
    };
    return view;
}

const Vec3f origin{0.0f, 0.0f, 10.0f};
const Vec3f down{0.0f, 0.0f, -1.0f};

// Ids count from 1 in list order. The second point shares the first one's pixel but lies 50
// deeper, so the first decides.
GuideHierarchy pointsAt(const std::vector<Vec3f>& firstPoints) {
    GuideHierarchy hierarchy;
    const uint32_t group = hierarchy.addGroup("g", 0);
    uint64_t id = 1;
    for (const Vec3f& p : firstPoints)
        hierarchy.addGuide(group, {p, p + Vec3f{0.0f, 0.0f, -50.0f}}, TubeSpec{}, id++);
    return hierarchy;
}

// 0 stands for no pick, which is unambiguous as the guides here have ids from 1.
uint64_t picked(const GuideHierarchy& hierarchy, const ScalpVisibility* visibility = nullptr) {
    GuidePick pick;
    if (!pickGuidePoint(hierarchy, flatView(), 0.0f, 0.0f, 5.0f, origin, down, visibility, &pick))
        return 0;
    return pick.guide->id;
}

TEST(pickGuidePoint, NearerOnScreenWinsAndTiesGoToDepth) {
    // Squared distances are 10, 10.5 and 12. The first two differ by 0.5 and tie, so depth
    // decides; 10 and 12 differ by 2 and do not.
    const float at10 = std::sqrt(10.0f);
    const float at105 = std::sqrt(10.5f);
    const float at12 = std::sqrt(12.0f);
    EXPECT_EQ(picked(pointsAt({{at10, 0, 0}, {at105, 0, -1}})), 1u)
        << "within a square pixel the nearer depth wins";
    EXPECT_EQ(picked(pointsAt({{at10, 0, -1}, {at105, 0, 0}})), 2u);
    EXPECT_EQ(picked(pointsAt({{at10, 0, -1}, {at12, 0, 5}})), 1u)
        << "12 loses to 10 whatever its depth";
    EXPECT_EQ(picked(pointsAt({{at12, 0, 5}, {at10, 0, -1}})), 2u);
}

TEST(pickGuidePoint, NeverBehindTheRayOrBeyondTheRadius) {
    GuideHierarchy hierarchy;
    const uint32_t group = hierarchy.addGroup("g", 0);
    // Exactly on the pixel, but z 11 and 12 lie behind the ray's start at z 10.
    hierarchy.addGuide(group, {{0, 0, 11}, {0, 0, 12}}, TubeSpec{}, 1);
    hierarchy.addGuide(group, {{6, 0, 0}, {6, 0, -1}}, TubeSpec{}, 2);
    EXPECT_EQ(picked(hierarchy), 0u);
}

TEST(pickGuidePoint, TheScalpHidesPoints) {
    // Guide 1 is on the pixel but below the unit sphere; guide 2 is 2 pixels off and clear of it.
    const GuideHierarchy hierarchy = pointsAt({{0, 0, -1.2f}, {2, 0, 1.2f}});
    const ScalpVisibility visibility(brushtest::unitSphere(), origin, down, false);
    EXPECT_EQ(picked(hierarchy), 1u);
    EXPECT_EQ(picked(hierarchy, &visibility), 2u) << "the point behind the sphere is hidden";
}

} // namespace
} // namespace velloran
