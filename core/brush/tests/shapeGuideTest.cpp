/*
 * Applies single brush dabs to small guides and checks what shapeGuide returns for each mode: new
 * points, a tube, a painted value, point weights or an erase flag. An output the dab does not
 * change stays at its default, and empty points mean that the guide keeps its shape. The guides
 * are either a leaning curve on a flat plane or straight lines with easy numbers, and the hard
 * sphere gives weights of 1 that keep the expected values exact. The last test covers
 * peakBrushWeight on its own.
 */
#include "brush/shapeGuide.h"

#include "brush/BrushToolSettings.h"
#include "brush/DabSphere.h"
#include "brush/guideGeometry.h"
#include "guides/HierarchyGuide.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"

#include "brushFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace velloran {
namespace {

using brushtest::flatPlane;

// A guide of `count` points rooted at the origin of the plane, leaning along +x and bending up.
HierarchyGuide leaningGuide(const ScalpMesh& plane, std::size_t count, uint64_t id = 7) {
    HierarchyGuide guide;
    guide.id = id;
    guide.root = plane.closestPoint({0, 0, 0}, 1.0f).location;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i);
        // The squared term makes each segment steeper than the one before, so modes that smooth or
        // straighten have a bend to work on. With 12 points the tip is at (0.55, 0.704), well
        // inside the wide sphere.
        guide.points.push_back({0.05f * t, 0.02f * t + 0.004f * t * t, 0.0f});
    }
    return guide;
}

// A dab of weight 1 on every point of the fixtures: a hard sphere of radius 5 at `centre`.
DabSphere wideSphere(const Vec3f& centre = {0.3f, 0.4f, 0.0f}) {
    DabSphere sphere;
    sphere.centre = centre;
    sphere.radius = 5.0f;
    sphere.falloff.hardness = 1.0f;
    return sphere;
}

float totalLength(const std::vector<Vec3f>& points) {
    return polylineLength(points.data(), points.size());
}

// The one output a case may change; the test requires the others to stay at their defaults.
enum class Output { points, tube, value, pointWeights, erase };
// segmentsKept holds for each segment by itself, while scaled looks at the total length only.
enum class Lengths { segmentsKept, scaled, notApplicable };

struct KernelCase {
    BrushMode mode;
    float strength;
    Vec3f step;
    Output output;
    Lengths lengths;
    float lengthFactor; // total length after / before, for Lengths::scaled
};

TEST(shapeGuide, EveryModeChangesOnlyItsOutputAndKeepsTheRoot) {
    const auto plane = flatPlane();
    const HierarchyGuide guide = leaningGuide(*plane, 12);
    const DabSphere sphere = wideSphere();
    const GuideDabWeight weight{&sphere, 1.0f};
    const float before = totalLength(guide.points);
    // Length at strength 1 grows the guide by 5 percent. At that rate strength -100 would ask for
    // a negative length, so its result stops at the floor of 5 percent of the old one.
    const KernelCase cases[] = {
        {BrushMode::comb, 1.0f, {0.1f, 0, 0.1f}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::smooth, 1.0f, {}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::lift, 1.0f, {}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::length, 1.0f, {}, Output::points, Lengths::scaled, 1.05f},
        {BrushMode::length, -100.0f, {}, Output::points, Lengths::scaled, 0.05f},
        {BrushMode::shape, 1.0f, {}, Output::tube, Lengths::notApplicable, 1},
        {BrushMode::paint, 1.0f, {}, Output::value, Lengths::notApplicable, 1},
        {BrushMode::twist, 1.0f, {}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::curl, 1.0f, {}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::straighten, 1.0f, {}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::attract, 1.0f, {}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::erase, 1.0f, {}, Output::erase, Lengths::notApplicable, 1},
        // The root is in the brush too, so the cut stops at the 2% floor.
        {BrushMode::cut, 1.0f, {}, Output::points, Lengths::scaled, 0.02f},
        {BrushMode::slide, 1.0f, {0.1f, 0, 0.2f}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::direction, 1.0f, {0, 0, 0.1f}, Output::points, Lengths::segmentsKept, 1},
        {BrushMode::noise, 1.0f, {}, Output::points, Lengths::segmentsKept, 1},
    };
    for (const KernelCase& c : cases) {
        SCOPED_TRACE(brushModeName(c.mode) + std::string(" strength ") +
                     std::to_string(c.strength));
        BrushParams params;
        params.mode = c.mode;
        params.strength = c.strength;
        const GuideShapeResult r = shapeGuide(guide, plane.get(), params, weight, {}, c.step);
        EXPECT_EQ(r.erase, c.output == Output::erase);
        EXPECT_EQ(r.tubeChanged, c.output == Output::tube);
        // NaN stands for "no value painted", as 0 would be a proper paint value.
        EXPECT_EQ(std::isnan(r.value), c.output != Output::value);
        EXPECT_EQ(r.pointWeights.empty(), c.output != Output::pointWeights);
        // Stops the test on a mismatch, since the checks further down index the points.
        ASSERT_EQ(r.points.empty(), c.output != Output::points);
        if (c.output != Output::points)
            continue;
        ASSERT_EQ(r.points.size(), guide.points.size());
        EXPECT_NE(r.points, guide.points);
        // Slide is the one mode that moves the root. The step lies in the plane, so the root moves
        // by all of it and its height stays 0.
        if (c.mode == BrushMode::slide) {
            EXPECT_NEAR(r.points[0].x, 0.1f, 1e-6f);
            EXPECT_NEAR(r.points[0].y, 0.0f, 1e-6f) << "the root slides on the scalp";
            EXPECT_NEAR(r.points[0].z, 0.2f, 1e-6f);
        } else {
            EXPECT_EQ(r.points[0], guide.points[0]) << "the root never moves";
        }
        if (c.lengths == Lengths::segmentsKept) {
            const std::vector<float> was = segmentLengths(guide.points);
            const std::vector<float> now = segmentLengths(r.points);
            // Starts at 1 because entry i is the segment that ends at point i, and the root ends
            // none.
            for (std::size_t i = 1; i < was.size(); ++i)
                EXPECT_NEAR(now[i], was[i], 1e-5f) << "segment " << i;
        } else {
            // Resampling a curved guide takes chords, a little shorter than the arcs.
            EXPECT_NEAR(totalLength(r.points), before * c.lengthFactor, 1e-3f);
        }
    }
}

TEST(shapeGuide, ShortGuidesAndUnknownModesGiveTheDefaultResult) {
    const auto plane = flatPlane();
    const DabSphere sphere = wideSphere();
    const GuideDabWeight weight{&sphere, 1.0f};
    // Guides of 0 and 1 points have no segment, so each of the modes 0 to 14 must leave them
    // alone, erase included. The 12-point guide could be shaped, so it is tried with mode 15 only,
    // the first number past the known modes. Adding a mode means moving these numbers.
    for (const std::size_t count : {0, 1, 12}) {
        const HierarchyGuide guide = leaningGuide(*plane, count);
        const int lastMode = count == 12 ? 15 : 14;
        for (int mode = count == 12 ? 15 : 0; mode <= lastMode; ++mode) {
            SCOPED_TRACE(std::to_string(count) + " points, mode " + std::to_string(mode));
            BrushParams params;
            params.mode = static_cast<BrushMode>(mode);
            const GuideShapeResult r =
                shapeGuide(guide, plane.get(), params, weight, {}, {0.1f, 0, 0});
            EXPECT_TRUE(r.points.empty());
            EXPECT_FALSE(r.tubeChanged);
            EXPECT_TRUE(std::isnan(r.value));
            EXPECT_TRUE(r.pointWeights.empty());
            EXPECT_FALSE(r.erase);
        }
    }
}

// Cases that change nothing: (mode, strength, step, guide point count).
TEST(shapeGuide, DegenerateDabsChangeNothing) {
    const auto plane = flatPlane();
    const DabSphere sphere = wideSphere();
    const GuideDabWeight weight{&sphere, 1.0f};
    struct Case {
        const char* what;
        BrushMode mode;
        float strength;
        Vec3f step;
        std::size_t count;
    };
    // Each row lacks something its mode needs: a step, a strength or an inner point that could
    // bend. The plane's normal is +y, so the step (0, 0.3, 0) has no part along the scalp and
    // gives no direction to turn to.
    const Case cases[] = {
        {"comb with a zero step", BrushMode::comb, 1.0f, {}, 12},
        {"smooth on two points", BrushMode::smooth, 1.0f, {}, 2},
        {"curl on two points", BrushMode::curl, 1.0f, {}, 2},
        {"length at strength 0", BrushMode::length, 0.0f, {}, 12},
        {"direction along the root normal", BrushMode::direction, 1.0f, {0, 0.3f, 0}, 12},
        {"slide with a zero step", BrushMode::slide, 1.0f, {}, 12},
        {"noise at strength 0", BrushMode::noise, 0.0f, {}, 12},
        {"twist at strength 0", BrushMode::twist, 0.0f, {}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrushParams params;
        params.mode = c.mode;
        params.strength = c.strength;
        const HierarchyGuide guide = leaningGuide(*plane, c.count);
        EXPECT_TRUE(shapeGuide(guide, plane.get(), params, weight, {}, c.step).points.empty());
    }
}

TEST(shapeGuide, EraseFromAPeakWeightTimesStrengthOfOneHalf) {
    const auto plane = flatPlane();
    const HierarchyGuide guide = leaningGuide(*plane, 5);
    const DabSphere sphere = wideSphere();
    BrushParams params;
    params.mode = BrushMode::erase;
    params.strength = 1.0f;
    // The limit is included: 0.5 times 1 erases and 0.499 does not. Further down a weight of 1 at
    // strength 0.5 gives the same product, so it erases too.
    EXPECT_TRUE(shapeGuide(guide, plane.get(), params, {&sphere, 0.5f}, {}, {}).erase);
    EXPECT_FALSE(shapeGuide(guide, plane.get(), params, {&sphere, 0.499f}, {}, {}).erase);
    params.strength = 0.5f;
    EXPECT_TRUE(shapeGuide(guide, plane.get(), params, {&sphere, 1.0f}, {}, {}).erase);
}

TEST(shapeGuide, CutSharesNearTheWholeGuideChangeNothing) {
    HierarchyGuide guide;
    for (int i = 0; i <= 10; ++i)
        guide.points.push_back({0, static_cast<float>(i), 0});
    // Makes a last segment only 0.001 long. The tip sphere's radius of 0.0008 takes in the last
    // point but not the one before it, so the cut would fall at about 10.0005 of 10.001, too close
    // to the whole length to count as a change.
    guide.points.push_back({0, 10.001f, 0});
    DabSphere tip;
    tip.centre = guide.points.back();
    tip.radius = 0.0008f;
    tip.falloff.hardness = 1.0f;
    BrushParams params;
    params.mode = BrushMode::cut;
    EXPECT_TRUE(shapeGuide(guide, nullptr, params, {&tip, 1.0f}, {}, {}).points.empty());

    // Entering the brush at point 6 cuts in the middle of the segment before it.
    DabSphere upper = tip;
    // Point 5 is 5 away from this centre and outside the radius, point 6 is 4 away and inside. The
    // weight goes from 0 to 1 between them and passes one half at 5.5, which is the length left.
    upper.centre = {0, 10, 0};
    upper.radius = 4.5f;
    const GuideShapeResult r = shapeGuide(guide, nullptr, params, {&upper, 1.0f}, {}, {});
    EXPECT_NEAR(totalLength(r.points), 5.5f, 1e-4f);
    params.strength = 0.4f; // 0.5 / 0.4 is above any weight
    EXPECT_TRUE(shapeGuide(guide, nullptr, params, {&upper, 1.0f}, {}, {}).points.empty());
}

TEST(shapeGuide, CombWithStretchKeepsThePointCountAndTheRoot) {
    HierarchyGuide guide;
    for (int i = 0; i < 5; ++i)
        guide.points.push_back({0, static_cast<float>(i), 0});
    const DabSphere sphere = wideSphere({0, 4, 0});
    // The mode is left at its default, which is comb.
    BrushParams params;
    params.stretch = true;
    const GuideShapeResult r =
        shapeGuide(guide, nullptr, params, {&sphere, 1.0f}, {}, {0, 1.0f, 0});
    ASSERT_EQ(r.points.size(), 5u);
    EXPECT_EQ(r.points[0], guide.points[0]);
    // The root stays at 0 while the pull takes the tip from 4 to 5. Spreading the five points
    // evenly over that length puts them 1.25 apart, so the middle one is at 2.5.
    EXPECT_NEAR(r.points[4].y, 5.0f, 1e-5f) << "stretched by the pull";
    EXPECT_NEAR(r.points[2].y, 2.5f, 1e-5f) << "evenly re-spaced";
}

TEST(shapeGuide, LiftTurnsEachSegmentHalfwayToTheNormal) {
    const auto plane = flatPlane();
    HierarchyGuide guide;
    guide.root = plane->closestPoint({0, 0, 0}, 1.0f).location;
    // The first segment lies along the scalp and the second along its normal, +y. Halfway between
    // +x and +y is 45 degrees, so point 1 goes to about (0.707, 0.707). The second segment keeps
    // its direction and length 1, and so ends at (0.707, 1.707).
    guide.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const DabSphere sphere = wideSphere();
    BrushParams params;
    params.mode = BrushMode::lift;
    const GuideShapeResult r = shapeGuide(guide, plane.get(), params, {&sphere, 1.0f}, {}, {});
    const float half = std::sqrt(0.5f);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_NEAR(r.points[1].x, half, 1e-6f);
    EXPECT_NEAR(r.points[1].y, half, 1e-6f);
    EXPECT_NEAR(r.points[2].x, half, 1e-6f) << "a segment along the normal stays so";
    EXPECT_NEAR(r.points[2].y, half + 1.0f, 1e-6f);
}

TEST(shapeGuide, CurlOfASegmentAlongTheNormalTurnsAboutFrameUp) {
    HierarchyGuide guide;
    // The guide runs along y and frame-up is z, so the axis across both is x: turning about it
    // moves points in z and leaves x at exactly 0.
    guide.frameUp = {0, 0, 1};
    guide.points = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
    const DabSphere sphere = wideSphere();
    BrushParams params;
    params.mode = BrushMode::curl;
    // Without a scalp the root normal is the first segment, so only frame-up gives an axis.
    const GuideShapeResult r = shapeGuide(guide, nullptr, params, {&sphere, 1.0f}, {}, {});
    ASSERT_EQ(r.points.size(), 4u);
    // The first segment is not turned; the curl begins after it.
    EXPECT_EQ(r.points[1], guide.points[1]);
    EXPECT_EQ(r.points[3].x, 0.0f) << "turned about the axis across frame-up";
    EXPECT_NE(r.points[3].z, 0.0f);
}

TEST(shapeGuide, PaintBlendsTheAttributeOrGivesPointWeights) {
    const auto plane = flatPlane();
    HierarchyGuide guide = leaningGuide(*plane, 5);
    const DabSphere sphere = wideSphere();
    BrushParams params;
    params.mode = BrushMode::paint;
    params.attribute = "clump";
    params.value = 1.0f;
    // The value moves from the old one toward params.value by the weight: 0 + (1 - 0) * 0.5 = 0.5,
    // and from 0.2 it is 0.2 + 0.8 * 0.5 = 0.6.
    EXPECT_EQ(shapeGuide(guide, plane.get(), params, {&sphere, 0.5f}, {}, {}).value, 0.5f)
        << "a missing attribute starts from 0";
    guide.attributes["clump"] = 0.2f;
    EXPECT_FLOAT_EQ(shapeGuide(guide, plane.get(), params, {&sphere, 0.5f}, {}, {}).value, 0.6f);

    // Pointwise paint returns the brush weight at each point and leaves the blending to the
    // caller. At strength 0 the list is empty, not filled with zeros.
    params.pointwise = true;
    EXPECT_EQ(shapeGuide(guide, plane.get(), params, {&sphere, 0.5f}, {}, {}).pointWeights,
              std::vector<float>(5, 0.5f));
    params.strength = 0.0f;
    EXPECT_TRUE(
        shapeGuide(guide, plane.get(), params, {&sphere, 0.5f}, {}, {}).pointWeights.empty());
}

TEST(shapeGuide, ShapePaintsOneTubeChannelAtEveryPoint) {
    const auto plane = flatPlane();
    const HierarchyGuide guide = leaningGuide(*plane, 12);
    const DabSphere sphere = wideSphere();
    BrushParams params;
    params.mode = BrushMode::shape;
    for (const int32_t channel : {0, 1, 2}) {
        SCOPED_TRACE(channel);
        params.tubeChannel = channel;
        const GuideShapeResult r = shapeGuide(guide, plane.get(), params, {&sphere, 1.0f}, {}, {});
        ASSERT_TRUE(r.tubeChanged);
        ASSERT_TRUE(r.tube.has_value());
        const std::vector<float>& list =
            channel == 0 ? r.tube->width : (channel == 1 ? r.tube->aspect : r.tube->twist);
        // The result has one entry per point, whatever the length of the guide's own list.
        ASSERT_EQ(list.size(), 12u) << "from a list of " << guide.tube.width.size();
        // Per channel: the width 0.1 grows by 5 percent to 0.105, the aspect goes a tenth of the
        // way from 1 toward 0.01, to 0.901, and the twist gains 0.1.
        const float expected[] = {0.1f * 1.05f, 1.0f + (0.01f - 1.0f) * 0.1f, 0.1f};
        EXPECT_FLOAT_EQ(list[5], expected[channel]);
    }
    DabSphere far = sphere;
    // At x 50 with radius 5 the sphere reaches no point, so no change may be reported.
    far.centre = {50, 0, 0};
    EXPECT_FALSE(shapeGuide(guide, plane.get(), params, {&far, 1.0f}, {}, {}).tubeChanged);
    // Smoothing also brings the default width list to 12 entries and returns a tube for it;
    // value() would throw if there were none. Only a list that already has an even entry for each
    // point counts as unchanged.
    params.smoothTubes = true;
    params.tubeChannel = 0;
    EXPECT_EQ(
        shapeGuide(guide, plane.get(), params, {&sphere, 1.0f}, {}, {}).tube.value().width.size(),
        12u);
    HierarchyGuide even = guide;
    even.tube.width.assign(12, 0.1f);
    EXPECT_FALSE(shapeGuide(even, plane.get(), params, {&sphere, 1.0f}, {}, {}).tubeChanged)
        << "smoothing an even width of n entries changes nothing";
}

TEST(shapeGuide, NoiseDependsOnTheGuideIdOnly) {
    const auto plane = flatPlane();
    const DabSphere sphere = wideSphere();
    BrushParams params;
    params.mode = BrushMode::noise;
    // Captures params by reference, so changes to the mode and strength below apply to the later
    // calls.
    const auto noisy = [&](uint64_t id) {
        return shapeGuide(leaningGuide(*plane, 12, id), plane.get(), params, {&sphere, 1.0f}, {},
                          {})
            .points;
    };
    // The same id must give the same noise on each call, so that a repeated stroke comes out
    // alike; guides with different ids must not move in step.
    EXPECT_EQ(noisy(3), noisy(3));
    EXPECT_NE(noisy(3), noisy(4));
    params.mode = BrushMode::smooth;
    // Taken before the strength is changed, so this is a smooth at the default strength. Noise at
    // -1 must match it exactly, point by point.
    const auto smoothed = noisy(3);
    params.mode = BrushMode::noise;
    params.strength = -1.0f;
    EXPECT_EQ(noisy(3), smoothed) << "negative noise smooths";
}

TEST(shapeGuide, DirectionTurnsTheChordTowardTheStroke) {
    const auto plane = flatPlane();
    const HierarchyGuide guide = leaningGuide(*plane, 5);
    const DabSphere sphere = wideSphere();
    BrushParams params;
    params.mode = BrushMode::direction;
    params.strength = 2.0f; // weight times strength is capped at 1: a quarter turn halved
    const GuideShapeResult r =
        shapeGuide(guide, plane.get(), params, {&sphere, 1.0f}, {}, {0, 0, 1});
    ASSERT_EQ(r.points.size(), 5u);
    const Vec3f tip = r.points[4];
    // The chord starts along +x in the plane and the stroke runs along +z, 90 degrees away, so
    // half the turn leaves it at 45 degrees, a quarter of pi.
    EXPECT_NEAR(std::atan2(tip.z, tip.x), 0.25 * 3.14159265, 1e-5);
    // The turn is about the scalp's normal, so the tip keeps its height.
    EXPECT_NEAR(tip.y, guide.points[4].y, 1e-6f);
}

TEST(peakBrushWeight, TheLargestPointWeightFromZero) {
    DabSphere sphere;
    sphere.centre = {0, 0, 0};
    sphere.radius = 1.0f;
    // Both points lie outside the radius of 1, so the peak stays at its starting value of 0. In
    // the next line the second point sits on the centre, where the falloff is full, and the dab's
    // own 0.5 is what remains. No points also give 0.
    EXPECT_EQ(peakBrushWeight({{0, 2, 0}, {0, 3, 0}}, {&sphere, 1.0f}), 0.0f);
    EXPECT_EQ(peakBrushWeight({{0, 2, 0}, {0, 0, 0}}, {&sphere, 0.5f}), 0.5f);
    EXPECT_EQ(peakBrushWeight({}, {&sphere, 1.0f}), 0.0f);
}

} // namespace
} // namespace velloran
