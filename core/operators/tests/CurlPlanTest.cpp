/*
 * Tests the numeric steps beneath the curl operator one by one: segments per turn, the smooth
 * centre line through a strand's points, the frames and arc lengths of a plan, and the narrowing
 * and easing of the radius. Expected values are mostly worked out by hand on small inputs. The
 * tangent code is instead compared bit for bit with a plain serial version kept here.
 */
#include "operators/curl/CurlPlan.h"

#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlSettings.h"
#include "operators/curl/writeCurlPoints.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace velloran {
namespace {

// The expected counts follow pi / acos(1 - tolerance), rounded up and at least 3. For 0.1,
// acos(0.9) is 0.451 and the quotient 6.97, so 7; for 1 the quotient is 2 and the minimum gives 3.
// Tolerance 0 gives 0, which stands for no added points.
TEST(CurlSettings, SegmentsPerTurnFollowTheTolerance) {
    const std::pair<float, int32_t> cases[] = {
        {0.5f, 3},
        {0.3f, 4},
        {0.1f, 7},
        {0.03f, 13},
        {1.0f, 3},
        {0.0f, 0},
        // 1 - tolerance rounds to 1: acos gives 0, the turn would need infinitely many.
        {1e-30f, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& [tolerance, segments] : cases)
        EXPECT_EQ(curlSegmentsPerTurn(tolerance), segments) << tolerance;
}

TEST(CurlCentreLine, BlendsTheNeighbouringChordsIntoTangents) {
    const std::vector<Vec3f> two = {{0, 0, 0}, {0, 0, 2}};
    CurlCentreLine line;
    buildCentreLine(line, two.data(), 2);
    EXPECT_EQ(line.tangents[0], (Vec3f{0, 0, 1}));
    EXPECT_EQ(line.tangents[1], (Vec3f{0, 0, 1}));
    EXPECT_EQ(centreLinePoint(line, 0.5f), (Vec3f{0, 0, 1}));

    // The chords are 1 and 3 long, so the middle tangent is (3 * (1,0,0) + 1 * (0,1,0)) / 4. The
    // shorter chord counts more, and the result is not of unit length.
    const std::vector<Vec3f> bent = {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}};
    buildCentreLine(line, bent.data(), 3);
    // Interior: the chords weighted by the other chord's length.
    EXPECT_NEAR(line.tangents[1].x, 0.75f, 1e-6f);
    EXPECT_NEAR(line.tangents[1].y, 0.25f, 1e-6f);
    // An input point is met exactly.
    EXPECT_EQ(centreLinePoint(line, 0.5f), bent[1]);
    // Parameter 0.5 above is the middle point by index, though only a quarter of the length lies
    // before it; here segment 1 at its end meets the last point.
    const HermiteCurve curve = line.curve();
    EXPECT_EQ(hermitePoint(curve, 1, 1.0f), bent[2]);
}

float component(const Vec3f& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// Chord j's length and direction, and interior tangent j, component by component, as each
// lane must give them.
float serialChordLength(const Vec3f* p, std::size_t j) {
    const Vec3f d = p[j + 1] - p[j];
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A chord of zero or NaN length fails the comparison and gives 0. An infinite length passes it, so
// the infinite component becomes NaN.
float serialDirection(const Vec3f* p, std::size_t j, int k) {
    const float l = serialChordLength(p, j);
    return l > 0.0f ? (component(p[j + 1], k) - component(p[j], k)) / l : 0.0f;
}

// Needs a chord on both sides, so j runs from 1 to the last point but one. Beside a zero-long
// chord the weights cancel: one direction is 0 and the other is multiplied by 0, so the tangent is
// 0.
float serialTangent(const Vec3f* p, std::size_t j, int k) {
    const float before = serialChordLength(p, j - 1);
    const float after = serialChordLength(p, j);
    const float sum = before + after;
    return sum > 0.0f
               ? (serialDirection(p, j - 1, k) * after + serialDirection(p, j, k) * before) / sum
               : 0.0f;
}

// Lengths from 0 to 13 cover empty input, full lanes and the leftovers after them. The odd points
// also check that a NaN or an infinity spoils the same values as in serial code.
TEST(CurlCentreLine, TangentsInLanesAreTheSerialOnesBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // Applied to a wavy line of each length from 0 to 13 points.
        std::vector<std::pair<std::size_t, Vec3f>> replaced;
    };
    const Case cases[] = {
        {"wavy", {}},
        {"repeated points", {{1, {0.1f, 0.0f, 0.0f}}, {2, {0.1f, 0.0f, 0.0f}}, {6, {0, 0, 0}}}},
        {"a NaN point", {{5, {nan, 0.0f, 1.0f}}}},
        {"an infinite point", {{3, {0.0f, inf, 0.0f}}}},
    };
    for (const Case& c : cases)
        for (std::size_t n = 0; n <= 13; ++n) {
            std::vector<Vec3f> points(n);
            for (std::size_t j = 0; j < n; ++j)
                points[j] = {0.1f * static_cast<float>(j),
                             0.3f * std::sin(1.7f * static_cast<float>(j)),
                             0.02f * static_cast<float>(j * j)};
            for (const auto& [j, point] : c.replaced)
                if (j < n)
                    points[j] = point;
            // The count is unsigned, so n - 1 would wrap to a huge number for an empty line.
            const std::size_t chords = n > 0 ? n - 1 : 0;
            std::vector<Vec3f> dir(chords), tangent(n);
            std::vector<float> len(chords);
            besselTangents(points.data(), n, dir.data(), len.data(), tangent.data());
            // Bits compared, so that NaN lanes count too.
            const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
            for (std::size_t j = 0; j < chords; ++j) {
                EXPECT_TRUE(same(len[j], serialChordLength(points.data(), j)))
                    << c.what << ", " << n << " points, chord " << j << ": " << len[j];
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(same(component(dir[j], k), serialDirection(points.data(), j, k)))
                        << c.what << ", " << n << " points, chord " << j << ": "
                        << component(dir[j], k);
            }
            // Only interior tangents are compared, as the serial version has no rule for the ends.
            // Writing j + 1 < n also avoids the wrap at n = 0.
            for (std::size_t j = 1; j + 1 < n; ++j)
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(same(component(tangent[j], k), serialTangent(points.data(), j, k)))
                        << c.what << ", " << n << " points, tangent " << j << ": "
                        << component(tangent[j], k);
        }
}

TEST(CurlPlan, StartsItsFramesFromTheRootNormalOffTheFirstChord) {
    const Vec3f up{0, 0, 1};
    const Vec3f start{0, 0, 0};
    const Vec3f chordEnd{0, 0, 0.1f};
    // No normal, and one along the chord: any perpendicular.
    for (const Vec3f normal : {Vec3f{}, Vec3f{0, 0, 1}}) {
        const CurlFrame frame = firstCurlFrame(up, start, chordEnd, normal);
        EXPECT_EQ(frame.normal, anyPerpendicular(up));
    }
    // The part of the normal along the chord, 0.5 in z, is removed and the rest scaled to length
    // 1, leaving (0,1,0). Then z cross y gives a binormal of -x.
    const CurlFrame frame = firstCurlFrame(up, start, chordEnd, Vec3f{0, 1, 0.5f});
    EXPECT_NEAR(frame.normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(frame.binormal.x, -1.0f, 1e-6f) << "binormal = tangent x normal";
}

TEST(CurlPlan, CarriesFramesAlongACircleWithoutTwist) {
    CurlPlan plan;
    plan.sampleCount = 32;
    // Samples lie on a unit circle, 0.05 radians apart, and must be in place before the plan is
    // built from them.
    for (std::size_t j = 0; j < 32; ++j) {
        const double a = 0.05 * static_cast<double>(j);
        plan.samples[j] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0};
    }
    buildCurlPlan(plan, Vec3f{0, 0, 1}, 32, plan.samples[1], nullptr);
    for (std::size_t j = 0; j < 32; ++j) {
        // The plane's normal stays the frame normal all along.
        EXPECT_NEAR(plan.frames[j].normal.z, 1.0f, 1e-5f) << j;
        EXPECT_NEAR(dot(plan.frames[j].tangent, plan.frames[j].normal), 0.0f, 1e-6f) << j;
    }
    EXPECT_NEAR(plan.arcLengths[31], 0.05f * 31.0f, 1e-4f);
    // Half way along 32 samples falls between samples 15 and 16, so the arc length is interpolated
    // to about 0.775.
    const CurlPlace middle = evaluateCurlPlan(plan, 0.5f);
    EXPECT_NEAR(middle.arcLength, 0.05f * 15.5f, 1e-4f);
    EXPECT_EQ(middle.weightedLength, middle.arcLength) << "nothing weighted";
}

TEST(CurlPlan, NarrowsAStretchedCurlUntilItGoesStraight) {
    // The arguments are radius, stretch and frequency. No radius or no stretch leaves the factor
    // at 1, while a stretched curl without turns goes to 0.
    EXPECT_EQ(stretchNarrowing(0.0f, 5.0f, 1.0f), 1.0f);
    EXPECT_EQ(stretchNarrowing(0.2f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(stretchNarrowing(0.2f, 2.0f, 0.0f), 0.0f);
    // The length of a turn is kept: 1 + c^2 = s^2 + b * c^2, where c is the circumference per unit
    // of length and the square root of b scales the radius. Here c is pi, and b = 0.64 gives a
    // stretch of about 2.13 and a factor of 0.8.
    const float c = 6.2831855f * 1.0f * 0.5f;
    // b = 1 - (s^2 - 1) / c^2 at 0.64: its square root.
    const float s = std::sqrt(1.0f + 0.36f * c * c);
    EXPECT_NEAR(stretchNarrowing(0.5f, s, 1.0f), 0.8f, 1e-5f);
    EXPECT_EQ(stretchNarrowing(0.5f, 100.0f, 1.0f), 0.0f);
    // The quadratic below b = 0.25 meets the square root there.
    const float quarter = std::sqrt(1.0f + 0.75f * c * c);
    // Both sides of the switch are sampled a hair apart, at a stretch near 2.9, so a jump between
    // the two formulas would show.
    EXPECT_NEAR(stretchNarrowing(0.5f, quarter * 1.0001f, 1.0f), 0.5f, 1e-3f);
    EXPECT_NEAR(stretchNarrowing(0.5f, quarter * 0.9999f, 1.0f), 0.5f, 1e-3f);
}

TEST(CurlPlan, EasesTheRadiusInOverTheFirstQuarter) {
    // Without turns the easing ends at a quarter of the length, and half way there it is 0.5. Once
    // a quarter turn is done the radius is full, even at 0.01 of the length. Negative zero must
    // behave like zero.
    EXPECT_EQ(curlEaseIn(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(curlEaseIn(0.25f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(curlEaseIn(0.01f, 1.0f, 0.25f), 1.0f) << "a quarter turn comes first";
    EXPECT_EQ(curlEaseIn(0.125f, -0.0f, 0.0f), 0.5f);
}

} // namespace
} // namespace velloran
