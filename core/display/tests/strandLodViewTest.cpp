/*
 * Tests strandLodView, which turns an eye, a view direction, a focal scale and a centre with its
 * distance from a target into a near and a far detail level. The expected levels come from
 * quantizeLodLevel or from 8 log2 of the pixel scale, worked by hand or in double. A view returned
 * by one call can be passed to the next as the previous view, and that is what gives the levels
 * their hysteresis.
 */
#include "display/strandLodView.h"

#include "display/lodLevels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

// A default view stands for having no previous one, so the levels expected with it are those
// quantizeLodLevel gives from INT_MIN.
const LodView none;

TEST(StrandLodView, LevelsBoundTheCentreDepthsAroundTheTarget) {
    // Target at the origin 10 ahead, the centre 1 from it: depths 9 to 11.
    const Vec3f eye{0, 0, 10}, target{0, 0, 0}, center{0.6f, 0.8f, 0};
    // The nearer depth gives the larger scale: 1000 / 9 is about 111, with 8 log2 of it 54.4,
    // while 1000 / 11 is about 91 and gives 52.05.
    const LodView view = strandLodView(eye, target - eye, 1000.0f, false, center, target, none);
    EXPECT_EQ(view.nearLevel, quantizeLodLevel(1000.0f / 9.0f, INT_MIN));
    EXPECT_EQ(view.farLevel, quantizeLodLevel(1000.0f / 11.0f, INT_MIN));
    EXPECT_EQ(view.focalPixels, 1000.0f);
    EXPECT_FALSE(view.orthographic);
    // Without a target the centre is one: both depths 10.
    const LodView centred = strandLodView(eye, -eye, 1000.0f, false, target, none);
    EXPECT_EQ(centred.nearLevel, quantizeLodLevel(100.0f, INT_MIN));
    EXPECT_EQ(centred.farLevel, centred.nearLevel);
    // The direction's length does not matter.
    EXPECT_EQ(strandLodView(eye, {0, 0, -0.001f}, 1000.0f, false, center, target, none), view);
}

TEST(StrandLodView, OrthographicTakesTheFocalScale) {
    // Without perspective the scale does not fall with depth, so 64 serves both levels: 8 log2 64
    // = 48.
    const LodView view = strandLodView({0, 0, 5}, {0, 0, -1}, 64.0f, true, {}, {}, none);
    EXPECT_EQ(view.nearLevel, 48);
    EXPECT_EQ(view.farLevel, 48);
    EXPECT_TRUE(view.orthographic);
    // The near level's hysteresis holds both.
    const LodView held =
        strandLodView({0, 0, 5}, {0, 0, -1}, 70.0f, true, {}, {}, {47, 3, 64.0f, true});
    // 8 log2 70 is about 49.03, more than 0.75 from the previous 47, so the level moves; for 66
    // below it is about 48.36, which stays at 48.
    EXPECT_EQ(held.nearLevel, 49);
    const LodView kept =
        strandLodView({0, 0, 5}, {0, 0, -1}, 66.0f, true, {}, {}, {48, 3, 64.0f, true});
    EXPECT_EQ(kept.nearLevel, 48);
    EXPECT_EQ(kept.farLevel, 48);
}

TEST(StrandLodView, NoLevelsWithoutAFocalLengthOrInFrontOfTheEye) {
    const Vec3f eye{0, 0, 10}, target{};
    struct Case {
        Vec3f eye;
        Vec3f direction;
        float focal;
        Vec3f center;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The direction stays finite where the eye is infinite or NaN, because -eye is taken from the
    // outer eye and not from the case's own. In the last case the near depth is about 1e25 and the
    // far about 2e30: 1e-20 over the first is still a denormal float, over the second it is 0.
    const Case cases[] = {
        {eye, -eye, 0.0f, target},
        {eye, -eye, -5.0f, target},
        {eye, -eye, nan, target},
        {eye, -eye, inf, target},
        {eye, -eye, 1000.0f, {0, 0, 10}},     // depth - r = 0: the centre may reach the eye
        {eye, -eye, 1000.0f, {0, 30, 0}},     // the eye inside the centre's sphere
        {eye, eye, 1000.0f, target},          // looking away
        {eye, {}, 1000.0f, target},           // no direction: depth 0
        {{0, 0, inf}, -eye, 1000.0f, target}, // an infinite depth
        {{0, 0, nan}, -eye, 1000.0f, target},
        // A far scale that underflows to 0 takes the near level with it.
        {{0, 0, 1e30f}, -eye, 1e-20f, {0, 0, 9.9999e29f}},
    };
    for (const Case& c : cases) {
        // The previous view holds levels of 8, so INT_MIN in the result shows that they were
        // dropped and not carried over.
        const LodView view = strandLodView(c.eye, c.direction, c.focal, false, c.center, target,
                                           {8, 8, 1000.0f, false});
        EXPECT_EQ(view.nearLevel, INT_MIN) << c.focal << " " << c.center.z;
        EXPECT_EQ(view.farLevel, INT_MIN) << c.focal << " " << c.center.z;
    }
}

TEST(StrandLodView, OrbitingKeepsTheLevelsDollyingMovesThemFromThreeQuartersOn) {
    const Vec3f target{0.3f, 1.2f, -0.4f}, center{0.5f, 1.0f, -0.1f};
    const auto eyeAt = [&](float distance, float yaw, float pitch) {
        return target + distance * Vec3f{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                         std::cos(pitch) * std::cos(yaw)};
    };
    const Vec3f first = eyeAt(7.0f, 0.0f, 0.0f);
    // Seen from 7 away, with a radius of about 0.41, the depths are about 6.59 and 7.41 and the
    // levels 57 and 55.
    const LodView start = strandLodView(first, target - first, 900.0f, false, center, target, none);
    for (float yaw = -3.0f; yaw <= 3.0f; yaw += 0.37f) {
        for (float pitch = -1.5f; pitch <= 1.5f; pitch += 0.29f) {
            const Vec3f eye = eyeAt(7.0f, yaw, pitch);
            EXPECT_EQ(strandLodView(eye, target - eye, 900.0f, false, center, target, start), start)
                << yaw << " " << pitch;
        }
    }
    // Dollying in small steps: a level moves only once 8 log2 of its scale is 0.75 from it.
    LodView previous = start;
    // One step moves 8 log2 of the near scale by about 0.12 at first and 0.2 at the end, so the
    // levels change one at a time.
    for (float distance = 7.0f; distance > 1.0f; distance *= 0.99f) {
        const Vec3f eye = eyeAt(distance, 0.4f, 0.2f);
        const LodView view =
            strandLodView(eye, target - eye, 900.0f, false, center, target, previous);
        const double depth = dot(target - eye, normalized(target - eye));
        const double r = length(center - target);
        const double nearB = 8.0 * std::log2(900.0 / (depth - r));
        const double farB = 8.0 * std::log2(900.0 / (depth + r));
        // Within a float's rounding of the level's own computation.
        const auto expectMovedOnlyFar = [&](int32_t level, int32_t before, double b) {
            // From level 57, a value of 57.7 has to keep 57 and one of 57.8 has to give 58.
            if (level != before) {
                EXPECT_GE(std::fabs(b - before), 0.75 - 1e-4) << distance;
            } else {
                EXPECT_LT(std::fabs(b - before), 0.75 + 1e-4) << distance;
            }
        };
        expectMovedOnlyFar(view.nearLevel, previous.nearLevel, nearB);
        expectMovedOnlyFar(view.farLevel, previous.farLevel, farB);
        // The threshold counts from the level last returned, so each step must pass on the view of
        // the step before.
        previous = view;
    }
    // At a distance near 1 the near scale is about 1500 and its level above 80, so this shows that
    // the loop did cross many levels.
    EXPECT_GT(previous.nearLevel, start.nearLevel + 8);
}

} // namespace
} // namespace velloran
