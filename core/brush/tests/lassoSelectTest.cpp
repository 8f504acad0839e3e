/*
 * Selects guides from pixel strokes, with a projector that turns a guide's points into pixels. A
 * stroke that is too short or has too few points counts as a click and picks a guide near its
 * start; a longer one is a closed outline that takes guides with a point inside. Most cases use a
 * flat projection, so guide coordinates can be read directly as pixels.
 */
#include "brush/lassoSelect.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// World x and y as pixels.
const GuideProjector flat = [](const Vec3f& p, std::array<float, 2>* pixel) {
    *pixel = {p.x, p.y};
    return true;
};

// Two guides 30 pixels apart, with roots at y = 10 and tips at y = 30. The ids are given
// explicitly so that the tests can name them.
GuideHierarchy twoGuides() {
    GuideHierarchy hierarchy;
    const uint32_t group = hierarchy.addGroup("g", 0);
    hierarchy.addGuide(group, {{10, 10, 0}, {10, 30, 0}}, TubeSpec{}, 1);
    hierarchy.addGuide(group, {{40, 10, 0}, {40, 30, 0}}, TubeSpec{}, 2);
    return hierarchy;
}

TEST(lassoSelect, AShortStrokeIsAClick) {
    const GuideHierarchy hierarchy = twoGuides();
    const std::vector<uint64_t> both{1, 2};
    // The later points are each 2 from (12, 11) in L1 distance, so this is a click. The root at
    // (10, 10) is about 2.24 pixels away, inside the radius of 5.
    EXPECT_EQ(
        lassoSelect(hierarchy, both, flat, {{12, 11}, {13, 12}, {11, 12}}, false, 5.0f, nullptr),
        (std::vector<uint64_t>{1}))
        << "within 3 pixels (L1) of its start";
    EXPECT_TRUE(lassoSelect(hierarchy, both, flat, {{15, 10}}, false, 5.0f, nullptr).empty())
        << "a click exactly clickRadius away selects nothing";
    // The click is about 1.4 pixels from the tip at (40, 30), which counts even though the
    // roots-only flag is set.
    EXPECT_EQ(lassoSelect(hierarchy, both, flat, {{39, 29}, {0, 0}}, true, 5.0f, nullptr),
              (std::vector<uint64_t>{2}))
        << "two points are a click whatever their size, on every point";
    EXPECT_TRUE(lassoSelect(hierarchy, both, flat, {}, false, 5.0f, nullptr).empty());
}

TEST(lassoSelect, ALassoTakesGuidesWithAPointInside) {
    const GuideHierarchy hierarchy = twoGuides();
    // The box spans y = 25 to 35 and so holds the tips but neither root.
    const Lasso aroundTips{{0, 25}, {50, 25}, {50, 35}, {0, 35}};
    EXPECT_EQ(lassoSelect(hierarchy, {2, 1}, flat, aroundTips, false, 5.0f, nullptr),
              (std::vector<uint64_t>{2, 1}))
        << "in candidate order";
    EXPECT_TRUE(lassoSelect(hierarchy, {1, 2}, flat, aroundTips, true, 5.0f, nullptr).empty())
        << "roots only";
}

TEST(lassoSelect, APointOnASharedEdgeFallsInOneLasso) {
    const Lasso below{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const Lasso above{{0, 1}, {2, 1}, {2, 2}, {0, 2}};
    const std::array<float, 2> onEdge{1.0f, 1.0f};
    // Exactly one of the two boxes must claim the point on y = 1, so lassos drawn side by side
    // neither share a guide nor drop one between them.
    EXPECT_NE(pointInLasso(onEdge, below), pointInLasso(onEdge, above));
    EXPECT_FALSE(pointInLasso(onEdge, {}));
}

TEST(lassoSelect, AViewCullsGuidesFarFromTheLasso) {
    GuideHierarchy hierarchy;
    const uint32_t group = hierarchy.addGroup("g", 0);
    hierarchy.addGuide(group, {{0, 0, 1}, {0, 0.2f, 1.2f}}, TubeSpec{}, 1);
    hierarchy.addGuide(group, {{0.5f, 0, 1}, {0.5f, 0.2f, 1.2f}}, TubeSpec{}, 2);
    const ToolView view = brushtest::frontView();
    const GuideProjector projector = pixelProjector(view);
    const Lasso centre{{28, 28}, {36, 28}, {36, 36}, {28, 36}};
    // The view is an aid for skipping distant guides and must not change the answer, so the same
    // lasso is run with it and then without it.
    EXPECT_EQ(lassoSelect(hierarchy, {1, 2}, projector, centre, false, 3.0f, &view),
              (std::vector<uint64_t>{1}));
    EXPECT_EQ(lassoSelect(hierarchy, {1, 2}, projector, centre, false, 3.0f, nullptr),
              (std::vector<uint64_t>{1}));
}

} // namespace
} // namespace velloran
