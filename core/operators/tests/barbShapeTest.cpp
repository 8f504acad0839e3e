/*
 * Compares barb geometry with values that can be worked out by hand. Small fixtures build a
 * BarbPlan, settings without lift, droop or frizz, and a shaft frame at the origin, and
 * buildBarbPoints turns them into a polyline. The bends are then checked one level down:
 * barbAngles gives a segment's two angles, and BarbSegments hands them out segment by segment with
 * the accumulated kinks of down barbs. Split groups work on finished points instead, laid out in
 * one array with a fixed slot per barb.
 */
#include "operators/propagate/barbShape.h"

#include "operators/propagate/PropagateSettings.h"
#include "operators/propagate/ShaftFrame.h"
#include "operators/propagate/ShaftPlan.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

// As a float this lies about 4e-8 above the true value, so its cosine is slightly negative rather
// than zero. The 1e-6 tolerances absorb that.
constexpr float halfPi = 1.5707964f;

// The frame at the origin of a shaft along +x with the vane normal +y, so the vane plane's
// binormal is +z.
ShaftFrameSample originFrame() {
    ShaftFrameSample at;
    at.tangent = {1, 0, 0};
    at.normal = {0, 1, 0};
    at.binormal = {0, 0, 1};
    return at;
}

// Curl, phase, isDown and group keep BarbPlan's defaults; a test that needs one of them sets it on
// the returned plan.
BarbPlan straightBarb(int32_t side, float angle, float length, uint32_t points) {
    BarbPlan barb;
    barb.key = 77;
    barb.side = side;
    barb.angle = angle;
    barb.length = length;
    barb.points = points;
    return barb;
}

// Clears the bends that come from the settings. Curl belongs to the barb, so a plan with curl
// still bends under these settings.
PropagateSettings flatSettings() {
    PropagateSettings settings;
    settings.lift = 0.0f;
    settings.droop = 0.0f;
    settings.downFrizz = 0.0f;
    return settings;
}

std::vector<Vec3f> pointsOf(const BarbPlan& barb, const PropagateSettings& settings,
                            const ShaftFrameSample& at = originFrame()) {
    // buildBarbPoints writes through a bare pointer, so the vector must already hold barb.points
    // entries.
    std::vector<Vec3f> points(barb.points);
    buildBarbPoints(barb, at, settings, points.data());
    return points;
}

TEST(BarbShape, WithoutBendsABarbIsAStraightLineAtItsAngleInTheVane) {
    struct Case {
        const char* name;
        int32_t side;
        float angle;
        float phase;
        Vec3f direction;
    };
    // A vane barb's direction is cos(angle) along the tangent plus side * sin(angle) along the
    // binormal, so 30 degrees on the right gives (0.866, 0, 0.5). With side 0 the phase turns the
    // barb about the shaft instead, and a quarter turn brings it onto the normal.
    const Case cases[] = {
        {"right, straight out", 1, halfPi, 0.0f, {0, 0, 1}},
        {"left, straight out", -1, halfPi, 0.0f, {0, 0, -1}},
        {"right, 30 degrees", 1, 0.5235988f, 0.0f, {0.8660254f, 0, 0.5f}},
        {"along the shaft", 1, 0.0f, 0.0f, {1, 0, 0}},
        {"around, phase along N", 0, halfPi, halfPi, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarbPlan barb = straightBarb(c.side, c.angle, 2.0f, 5);
        barb.phase = c.phase;
        const std::vector<Vec3f> points = pointsOf(barb, flatSettings());
        for (uint32_t i = 0; i < barb.points; ++i) {
            // Length 2 over 5 points makes four segments of 0.5, so point 4 lies 2 from the root.
            const Vec3f expected = c.direction * (0.5f * static_cast<float>(i));
            EXPECT_NEAR(points[i].x, expected.x, 1e-6f) << i;
            EXPECT_NEAR(points[i].y, expected.y, 1e-6f) << i;
            EXPECT_NEAR(points[i].z, expected.z, 1e-6f) << i;
        }
        const BarbExtents extents = barbExtents(barb, flatSettings());
        EXPECT_NEAR(extents.along, 2.0f * c.direction.x, 1e-6f);
        // The side 0 case points along the normal, where the binormal component is 0 and says
        // nothing about its reach, so its side extent is not compared.
        if (c.side != 0) {
            EXPECT_NEAR(extents.side, 2.0f * std::fabs(c.direction.z), 1e-6f);
        }
    }
}

TEST(BarbShape, SegmentAnglesCurlTowardTheTipLiftAndDroop) {
    BarbPlan vane = straightBarb(1, 1.0f, 1.0f, 5);
    vane.curl = 0.4f;
    BarbPlan around = vane;
    around.side = 0;
    struct Case {
        const char* name;
        // The cases refer to the two plans above, which must outlive the table.
        const BarbPlan& barb;
        float s, kinkIn, kinkOut;
        float theta, elevation;
    };
    // With angle 1, curl 0.4, lift 0.3 and droop 0.2, a vane segment has theta = 1 - 0.4s + kinkIn
    // and elevation = 0.3 - 0.2s + kinkOut. At s = 0.125 that takes off 0.05 and 0.025. Around the
    // shaft, droop goes into theta as +0.2s, and the elevation is the outward kink alone.
    const Case cases[] = {
        {"vane root", vane, 0.125f, 0, 0, 1.0f - 0.05f, 0.3f - 0.025f},
        {"vane tip", vane, 0.875f, 0, 0, 1.0f - 0.35f, 0.3f - 0.175f},
        {"vane with kinks", vane, 0.5f, 0.01f, -0.02f, 1.0f - 0.2f + 0.01f, 0.3f - 0.1f - 0.02f},
        // Around the shaft: no lift, and droop turns the barb back toward the root.
        {"around", around, 0.5f, 0, 0, 1.0f - 0.2f + 0.1f, 0.0f},
        {"around with kinks", around, 0.5f, 0.01f, 0.02f, 1.0f - 0.2f + 0.1f + 0.01f, 0.02f},
    };
    for (const Case& c : cases) {
        const BarbAngles a = barbAngles(c.barb, c.s, 0.3f, 0.2f, c.kinkIn, c.kinkOut);
        EXPECT_NEAR(a.theta, c.theta, 1e-6f) << c.name;
        EXPECT_NEAR(a.elevation, c.elevation, 1e-6f) << c.name;
    }
}

// Bends may turn a segment but not stretch it: 13 points give 12 segments of 0.125, which must
// still sum to 1.5. Curl 2 is more than the angle 0.8, so the vane barb's theta passes zero at s =
// 0.4 and the barb bends back across the shaft's direction.
TEST(BarbShape, SegmentsKeepTheBarbsLengthWhateverTheBends) {
    PropagateSettings settings;
    settings.lift = 0.4f;
    settings.droop = -0.7f;
    settings.downFrizz = 0.5f;
    settings.seed = 3;
    for (const bool down : {false, true}) {
        BarbPlan barb = straightBarb(-1, 0.8f, 1.5f, 13);
        barb.curl = 2.0f;
        barb.isDown = down;
        const std::vector<Vec3f> points = pointsOf(barb, settings);
        EXPECT_NEAR(polylineLength(points.data(), points.size()), 1.5f, 1e-5f) << down;
    }
}

TEST(BarbShape, OnlyDownBarbsKinkAndEachSegmentAddsAtMostTheFrizz) {
    PropagateSettings settings = flatSettings();
    settings.downFrizz = 0.3f;
    settings.seed = 9;
    BarbPlan down = straightBarb(1, 0.5f, 1.0f, 9);
    down.isDown = true;
    BarbPlan vane = down;
    vane.isDown = false;

    // Both walkers carry state: each next() moves on by one segment, starting at the root. They
    // have to be called once per turn of the loop to stay in step with m.
    BarbSegments vaneSegments(vane, settings);
    BarbSegments downSegments(down, settings);
    float sumIn = 0.0f;
    float sumOut = 0.0f;
    bool kinked = false;
    for (uint32_t m = 1; m <= 8; ++m) {
        // Angles are taken at the middle of a segment: with 8 segments, m = 1 gives s = 0.0625 and
        // m = 8 gives 0.9375.
        const float s = (static_cast<float>(m) - 0.5f) / 8.0f;
        const BarbAngles plain = barbAngles(vane, s, 0.0f, 0.0f, 0.0f, 0.0f);
        const BarbAngles v = vaneSegments.next();
        // Compared exactly, since a barb that is not down must get the plain angles with nothing
        // added.
        EXPECT_EQ(v.theta, plain.theta) << m;
        EXPECT_EQ(v.elevation, plain.elevation) << m;

        float in = 0.0f;
        float out = 0.0f;
        // Returns the kink of segment m alone, while the walker's angles hold the sum of the kinks
        // up to m. The bound of 0.3 therefore applies to each step, and the sum may grow past it.
        frizzKink(down, settings.seed, settings.downFrizz, m, in, out);
        EXPECT_LE(std::fabs(in), 0.3f);
        EXPECT_LE(std::fabs(out), 0.3f);
        kinked = kinked || in != 0.0f || out != 0.0f;
        sumIn += in;
        sumOut += out;
        const BarbAngles d = downSegments.next();
        EXPECT_NEAR(d.theta - plain.theta, sumIn, 1e-6f) << m;
        EXPECT_NEAR(d.elevation - plain.elevation, sumOut, 1e-6f) << m;
    }
    // Without this, kinks that were all zero would pass every check in the loop.
    EXPECT_TRUE(kinked);
    // Another seed kinks the same barb otherwise.
    float in = 0.0f;
    float out = 0.0f;
    frizzKink(down, 10, settings.downFrizz, 1, in, out);
    float firstIn = 0.0f;
    float firstOut = 0.0f;
    frizzKink(down, settings.seed, settings.downFrizz, 1, firstIn, firstOut);
    EXPECT_NE(in, firstIn);
}

// Barb b's point i is (b, i, 0): each barb a column of its own.
std::vector<Vec3f> columns(std::size_t barbs, std::size_t slot) {
    // Barb b owns the entries from b * slot on. Since x holds the barb and y the point, a pull
    // toward another barb shows in x alone.
    std::vector<Vec3f> points(barbs * slot);
    for (std::size_t b = 0; b < barbs; ++b)
        for (std::size_t i = 0; i < slot; ++i)
            points[b * slot + i] = {static_cast<float>(b), static_cast<float>(i), 0.0f};
    return points;
}

TEST(BarbShape, SplitGroupsGatherTowardTheirMiddleBarbAtTheTips) {
    // A down barb, then vane groups {0, 0} and {1, 1, 1}, four segments each.
    std::vector<BarbPlan> barbs(6, straightBarb(1, 1.0f, 1.0f, 5));
    const int32_t groups[] = {2, 0, 0, 1, 1, 1};
    for (std::size_t b = 0; b < barbs.size(); ++b)
        barbs[b].group = groups[b];
    barbs[0].isDown = true;
    std::vector<Vec3f> points = columns(barbs.size(), 5);
    const std::vector<Vec3f> before = points;
    // Scratch room for the gathering, as large as the points themselves.
    std::vector<Vec3f> snapshot(points.size());
    gatherSplitGroups(barbs.data(), barbs.size(), points.data(), 5, snapshot.data(), 4, 0.5f);

    // The even group's middle is the later of its two central barbs (2); the odd one's is 4.
    const float middleOf[] = {0, 2, 2, 4, 4, 4};
    for (std::size_t b = 0; b < barbs.size(); ++b)
        for (std::size_t i = 0; i < 5; ++i) {
            // The pull grows evenly from 0 at the root to the full amount 0.5 at point 4. Barb 3
            // has barb 4 as its middle, so its tip moves from x = 3 to 3.5, while barbs 2 and 4
            // are their own middles and stay. The down barb has weight 0.
            const float w = b == 0 ? 0.0f : static_cast<float>(i) * 0.5f / 4.0f;
            const float x = static_cast<float>(b) + (middleOf[b] - static_cast<float>(b)) * w;
            EXPECT_FLOAT_EQ(points[b * 5 + i].x, x) << "barb " << b << " point " << i;
            EXPECT_EQ(points[b * 5 + i].y, before[b * 5 + i].y);
        }
}

TEST(BarbShape, SplitGatheringNeedsAnAmountAndTwoVaneGroups) {
    std::vector<BarbPlan> barbs(3, straightBarb(1, 1.0f, 1.0f, 3));
    std::vector<BarbPlan> withDown = barbs;
    withDown[0].isDown = true;
    struct Case {
        const char* name;
        const std::vector<BarbPlan>& barbs;
        int32_t groups;
        float amount;
        bool gathers;
    };
    // The group count includes the down barbs' group, so with a down barb present a count of 2
    // leaves one vane group and nothing to split. A NaN amount must count as no amount.
    const Case cases[] = {
        {"two vane groups", barbs, 2, 0.6f, true},
        {"one vane group", barbs, 1, 0.6f, false},
        {"no amount", barbs, 2, 0.0f, false},
        {"NaN amount", barbs, 2, std::nanf(""), false},
        {"down and one vane group", withDown, 2, 0.6f, false},
        {"down and two vane groups", withDown, 3, 0.6f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gathersSplitGroups(c.barbs.data(), c.barbs.size(), c.groups, c.amount), c.gathers)
            << c.name;
    // No barbs at all is a valid call, even with a null pointer.
    EXPECT_FALSE(gathersSplitGroups(nullptr, 0, 2, 0.6f));
}

} // namespace
} // namespace velloran
