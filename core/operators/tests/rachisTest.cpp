/*
 * Checks the shaft's surface samples and how barbs are moved from the shaft's centre line onto
 * that surface. StraightShaft builds the frame first and then the samples from it, and the barb
 * tests look up a position in the frame and pass both to rootBarbOnShaft. That call rewrites the
 * barb's points in place, so the tests compare them with the direction or copy they started from.
 */
#include "operators/propagate/rachis.h"

#include "operatorFixtures.h"
#include "operators/propagate/ShaftFrame.h"
#include "strands/FeatherLayer.h"
#include "strands/Ramp.h"
#include "strands/StrandMeshBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

using optest::expectNear;

constexpr float pi = 3.14159265f;

// A straight shaft along +x of three points 1 apart, vane normal +y, binormal +z.
struct StraightShaft {
    std::vector<Vec3f> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    ShaftFrame frame;
    std::vector<RachisSample> samples;

    // samples is sized before the body runs because rachisSamples writes through a bare pointer;
    // its size must match the number of points.
    explicit StraightShaft(float shaftWidth) : samples(3) {
        buildShaftFrame(points.data(), points.size(), {0, 1, 0}, frame);
        rachisSamples(frame, shaftWidth, Ramp(1.0f), samples.data());
    }
};

TEST(Rachis, SamplesCarryTheFrameAndARadiusThatNeverFallsBelowAFortiethOfTheWidth) {
    Ramp falling;
    falling.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    falling.linear = true;
    StraightShaft shaft(0.2f);
    std::vector<RachisSample> samples(3);
    rachisSamples(shaft.frame, 0.2f, falling, samples.data());
    // Half the width is 0.1, and the ramp scales it by 1, 0.5 and 0. The last radius would be 0
    // but is held at 0.2 / 40 = 0.005.
    const float radius[] = {0.1f, 0.05f, 0.005f};
    const float u[] = {0.0f, 0.5f, 1.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(samples[i].position, shaft.points[i]);
        EXPECT_EQ(samples[i].tangent, shaft.frame.frames[i].tangent);
        EXPECT_EQ(samples[i].normal, shaft.frame.frames[i].normal);
        EXPECT_EQ(samples[i].binormal, shaft.frame.frames[i].binormal);
        EXPECT_FLOAT_EQ(samples[i].radius, radius[i]) << i;
        EXPECT_EQ(samples[i].u, u[i]);
    }
}

TEST(Rachis, OnARibbonBarbsRootOnTheEdgeTheyGrowFromOrInTheMiddle) {
    StraightShaft shaft(0.2f);
    // A quarter of the shaft's length of 2 is x = 0.5, the middle of the first segment.
    const ShaftFrameSample at = sampleShaftFrame(shaft.frame, 0.25f);
    struct Case {
        const char* name;
        Vec3f direction;
        Vec3f root;
    };
    // The ribbon's edges lie at z = 0.1 and z = -0.1. Only the sideways part of a direction picks
    // the edge, so leaning toward the tip still roots on the full edge, and a barb along N, with
    // no sideways part, stays in the middle.
    const Case cases[] = {
        {"to the right (+B)", {0, 0, 1}, {0.5f, 0, 0.1f}},
        {"to the left (-B)", {0, 0, -1}, {0.5f, 0, -0.1f}},
        {"along N", {0, 1, 0}, {0.5f, 0, 0}},
        {"right and toward the tip", {1, 0, 1}, {0.5f, 0, 0.1f}},
    };
    // Side counts below 3 cannot form a polygon, so all of these, zero and negative included, must
    // act as the flat ribbon.
    for (const int32_t sides : {2, 1, 0, -4})
        for (const Case& c : cases) {
            std::vector<Vec3f> barb{at.position, at.position + c.direction};
            rootBarbOnShaft(barb.data(), 2, c.direction, shaft.samples.data(), at, sides, 2.0f);
            expectNear(barb[0], c.root, std::string(c.name) + ", sides " + std::to_string(sides),
                       1e-6f);
            // The whole barb moves with its root, so the segment is unchanged.
            expectNear(barb[1] - barb[0], c.direction, c.name, 1e-6f);
        }
}

TEST(Rachis, OnAPolygonTheRootIsTheTubePointTheFirstSegmentPointsTo) {
    StraightShaft shaft(0.2f);
    // 0.7 of the length is x = 1.4, so a and b are the last two samples and the fraction between
    // them is about 0.4.
    const ShaftFrameSample at = sampleShaftFrame(shaft.frame, 0.7f);
    const RachisSample& a = shaft.samples[at.segment];
    const RachisSample& b = shaft.samples[at.segment + 1];
    for (const float turn : {0.0f, 0.3f, 1.9f, -2.5f}) {
        // Out from the shaft at `turn` from +B toward +N, leaning toward the tip.
        const Vec3f across = a.binormal * std::cos(turn) + a.normal * std::sin(turn);
        std::vector<Vec3f> barb{at.position, at.position + across + a.tangent * 0.5f,
                                at.position + across * 2.0f};
        const std::vector<Vec3f> before = barb;
        // The side direction stays +z for each turn while the expected root follows turn, so the
        // barb's first segment must take precedence over it.
        rootBarbOnShaft(barb.data(), 3, {0, 0, 1}, shaft.samples.data(), at, 6, 2.0f);
        const Vec3f root =
            tubeSurfacePoint(a, b, at.fraction, std::atan2(std::sin(turn), std::cos(turn)), 6);
        expectNear(barb[0], root, "root at " + std::to_string(turn), 1e-6f);
        for (std::size_t i = 1; i < 3; ++i)
            expectNear(barb[i] - barb[0], before[i] - before[0], "shape kept", 1e-6f);
        // On the hexagon: between its inner and outer radius.
        const float out = length(barb[0] - at.position);
        // With radius 0.1 and six sides, the flat faces come as near as 0.1 * cos(30 degrees),
        // about 0.0866, and the corners reach 0.1.
        EXPECT_GE(out, 0.1f * std::cos(pi / 6) - 1e-6f);
        EXPECT_LE(out, 0.1f + 1e-6f);
    }
}

TEST(Rachis, ABarbStartingAlongTheShaftRootsWhereItsSideDirectionPoints) {
    StraightShaft shaft(0.2f);
    const ShaftFrameSample at = sampleShaftFrame(shaft.frame, 0.5f);
    std::vector<Vec3f> barb{at.position, at.position + Vec3f{0.3f, 0, 0}};
    // The barb runs purely along the tangent and so names no side itself; the side direction -z
    // decides, giving the edge at -0.1.
    rootBarbOnShaft(barb.data(), 2, {0, 0, -1}, shaft.samples.data(), at, 2, 2.0f);
    expectNear(barb[0], at.position + Vec3f{0, 0, -0.1f}, "root", 1e-6f);
}

} // namespace
} // namespace velloran
