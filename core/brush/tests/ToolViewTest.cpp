/*
 * Checks the mapping between world points and view pixels, and the brush functions built on it. A
 * ToolView made from a matrix and a size derives its eye and direction, then projects points,
 * casts rays, and hands out callables that weigh a point or test a box against the brush. The
 * cameras come from the shared fixtures and look at the origin in a 64 by 64 view, so the origin
 * falls on pixel (32, 32). The last test calls one weight function from eight threads and expects
 * exactly the serial answers.
 */
#include "brush/ToolView.h"

#include "brush/ScalpVisibility.h"
#include "brushFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// 16 pixels per world unit around the centre pixel (32, 32): exact pixel positions.
ToolView orthoView() { return ToolView(brushtest::orthographicFromFront(), 64.0, 64.0); }

TEST(ToolView, AZeroSizeViewMapsNothing) {
    const ToolView view;
    float x = 0.0f;
    float y = 0.0f;
    Vec3f a;
    Vec3f b;
    bool ortho = false;
    EXPECT_FALSE(view.project({}, &x, &y));
    EXPECT_FALSE(view.ray(1.0f, 1.0f, &a, &b));
    EXPECT_FALSE(view.viewpoint(&a, &b, &ortho));
    EXPECT_FALSE(view.brushReach(0.0f, 0.0f, 10.0f));
    const auto weight = view.brushWeight(0.0f, 0.0f, 10.0f, {}, nullptr);
    // The two callables differ: brushReach comes back empty and must be tested before use, while
    // brushWeight can be called even here and answers 0.
    ASSERT_TRUE(weight);
    EXPECT_EQ(weight({}), 0.0f);
    EXPECT_EQ(view.worldSpan({}, 0.0f, 0.0f, 5.0f), 0.0f);

    ToolView custom;
    // A custom projection replaces the matrix, so weights work without a size. World x and y are
    // taken as pixels, which puts (10, 0, 0) exactly at the radius of 10, where the weight is 0.
    custom.customProject = [](const Vec3f& p, float* px, float* py) {
        *px = p.x;
        *py = p.y;
        return true;
    };
    EXPECT_EQ(custom.brushWeight(0.0f, 0.0f, 10.0f, {}, nullptr)({0.0f, 0.0f, 0.0f}), 1.0f);
    EXPECT_EQ(custom.brushWeight(0.0f, 0.0f, 10.0f, {}, nullptr)({10.0f, 0.0f, 0.0f}), 0.0f);
}

TEST(ToolView, APerspectiveViewKnowsItsCamera) {
    const ToolView view = brushtest::frontView();
    ASSERT_TRUE(view.hasViewpoint);
    EXPECT_FALSE(view.orthographic);
    EXPECT_NEAR(view.eye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(view.eye.y, 0.0f, 1e-5f);
    EXPECT_NEAR(view.eye.z, 5.0f, 1e-4f);
    Vec3f origin;
    Vec3f direction;
    // The ray through the centre pixel has to run along the view direction, here towards negative
    // z.
    ASSERT_TRUE(view.ray(32.0f, 32.0f, &origin, &direction));
    EXPECT_NEAR(direction.x, view.viewDirection.x, 1e-6f);
    EXPECT_NEAR(direction.y, view.viewDirection.y, 1e-6f);
    EXPECT_NEAR(direction.z, view.viewDirection.z, 1e-6f);
    EXPECT_NEAR(view.viewDirection.z, -1.0f, 1e-6f);
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(view.project({}, &x, &y));
    EXPECT_NEAR(x, 32.0f, 1e-4f);
    EXPECT_NEAR(y, 32.0f, 1e-4f);
    // The eye is at z = 5, so z = 6 is behind it and has no pixel.
    EXPECT_FALSE(view.project({0.0f, 0.0f, 6.0f}, &x, &y)) << "behind the eye";
}

TEST(ToolView, AnOrthographicEyeLiesOnTheNearPlane) {
    const ToolView view = orthoView();
    ASSERT_TRUE(view.hasViewpoint);
    EXPECT_TRUE(view.orthographic);
    // The fixture places the camera at z = 5 with its near plane 0.1 ahead, hence 4.9 and not 5.
    EXPECT_NEAR(view.eye.z, 4.9f, 1e-5f);
    EXPECT_NEAR(view.eye.x, 0.0f, 1e-6f);
    // At 16 pixels per world unit, a span of 16 pixels is 1 unit.
    EXPECT_NEAR(view.worldSpan({}, 32.0f, 32.0f, 16.0f), 1.0f, 1e-5f);
}

TEST(ToolView, WorldSpanNeedsAPointInFrontOfTheRay) {
    const ToolView view = brushtest::frontView();
    EXPECT_GT(view.worldSpan({}, 32.0f, 32.0f, 10.0f), 0.0f);
    EXPECT_EQ(view.worldSpan({0.0f, 0.0f, 6.0f}, 32.0f, 32.0f, 10.0f), 0.0f);
}

TEST(ToolView, ReachHasOnePixelOfSlack) {
    const ToolView view = orthoView();
    const auto reach = view.brushReach(32.0f, 32.0f, 10.0f);
    ASSERT_TRUE(reach);
    // With radius 10 and one pixel of slack the limit is 11 pixels from the centre. A box starting
    // at 10.5 is within reach, and one starting at exactly 11 is not. Both boxes extend away from
    // the brush, so the near corner decides.
    const Vec3f halfPixelOut{10.5f / 16.0f, 0.0f, 0.0f};
    const Vec3f pixelOut{11.0f / 16.0f, 0.0f, 0.0f};
    EXPECT_TRUE(reach(halfPixelOut, halfPixelOut + Vec3f{0.1f, 0.1f, 0.1f}));
    EXPECT_FALSE(reach(pixelOut, pixelOut + Vec3f{0.1f, 0.1f, 0.1f}));

    const auto far = brushtest::frontView().brushReach(1000.0f, 1000.0f, 5.0f);
    // A box that crosses the camera plane has no usable pixel bounds, so it is accepted even with
    // the brush far outside the view. Rejecting it could lose points that the brush does touch.
    EXPECT_TRUE(far({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 6.0f})) << "a corner behind the camera";
    EXPECT_FALSE(far({0.0f, 0.0f, 0.0f}, {0.1f, 0.1f, 0.1f}));
}

TEST(ToolView, ScreenWeightsFollowTheFalloffAndTheScalp) {
    const ToolView view = orthoView();
    const auto weight = view.brushWeight(32.0f, 32.0f, 10.0f, {}, nullptr);
    EXPECT_EQ(weight({10.0f / 16.0f, 0.0f, 0.0f}), 0.0f) << "at the radius";
    // Five pixels is half the radius, and 0.5625 equals (1 - 0.5 * 0.5) squared. The z of 3 makes
    // no difference because distance is measured on screen.
    EXPECT_FLOAT_EQ(weight({5.0f / 16.0f, 0.0f, 3.0f}), 0.5625f) << "no depth term";

    const auto hidden = std::make_shared<const ScalpVisibility>(brushtest::unitSphere(), view.eye,
                                                                view.viewDirection, true);
    // This point projects to the brush centre but lies on the far side of the sphere. Only the
    // visibility object can bring its weight to 0; with null it gets the full 1.
    const Vec3f back{0.0f, 0.0f, -1.0f};
    EXPECT_EQ(view.brushWeight(32.0f, 32.0f, 10.0f, {}, hidden)(back), 0.0f);
    EXPECT_EQ(view.brushWeight(32.0f, 32.0f, 10.0f, {}, nullptr)(back), 1.0f);
    EXPECT_EQ(view.brushWeight(32.0f, 32.0f, 10.0f, {}, hidden)({0.0f, 0.0f, 1.0f}), 1.0f);
}

TEST(ToolView, ViewKeysFollowMatrixAndSize) {
    const ToolView view = brushtest::frontView();
    EXPECT_EQ(viewKey(view), viewKey(brushtest::frontView()));
    // Same matrix, but one pixel taller: the size alone must change the key.
    EXPECT_NE(viewKey(view), viewKey(ToolView(brushtest::perspectiveFrom({0, 0, 5}), 64, 65)));
    EXPECT_NE(viewKey(view), viewKey(orthoView()));
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_TRUE(view.projectPixel({}, &x, &y));
    EXPECT_EQ(x, 32);
    EXPECT_FALSE(view.projectPixel({100.0f, 0.0f, 0.0f}, &x, &y)) << "outside the clip volume";
}

TEST(ToolView, ASingularMatrixStillProjects) {
    // The z diagonal entry stays 0, so the matrix has no inverse. Projection needs only the
    // forward matrix and still works, while rays and the viewpoint need the inverse.
    std::array<double, 16> flat{};
    flat[0] = 1.0;
    flat[5] = 1.0;
    flat[15] = 1.0;
    const ToolView view(flat, 10.0, 10.0);
    EXPECT_FALSE(view.invertible);
    EXPECT_FALSE(view.hasViewpoint);
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(view.project({}, &x, &y));
    Vec3f a;
    Vec3f b;
    EXPECT_FALSE(view.ray(5.0f, 5.0f, &a, &b));
}

TEST(ConcurrentToolView, ScreenWeightsFromEightThreadsEqualASerialRun) {
    const ToolView view = brushtest::frontView();
    // Builds a new visibility object per call, so the threads do not reuse the one that already
    // answered the serial run.
    const auto visibilityOf = [&] {
        return std::make_shared<const ScalpVisibility>(brushtest::unitSphere(), view.eye,
                                                       view.viewDirection, false);
    };
    // The points fill a box slightly larger than the unit sphere. At the origin's depth 20 pixels
    // span about 1.29 units, so some points fall inside the brush and some outside.
    const std::vector<Vec3f> points = brushtest::randomPoints(3000, 11, 1.3f);
    const auto serialWeight = view.brushWeight(32.0f, 32.0f, 20.0f, {}, visibilityOf());
    std::vector<float> expected(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        expected[i] = serialWeight(points[i]);

    const auto answers = brushtest::answersFromEightThreads(
        points, view.brushWeight(32.0f, 32.0f, 20.0f, {}, visibilityOf()));
    for (std::size_t t = 0; t < answers.size(); ++t)
        EXPECT_EQ(answers[t], expected) << "thread " << t;
}

} // namespace
} // namespace velloran
