#include "operators/curl/CurlPlan.h"

#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlSettings.h"
#include "operators/curl/writeCurlPoints.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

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

    const std::vector<Vec3f> bent = {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}};
    buildCentreLine(line, bent.data(), 3);
    // Interior: the chords weighted by the other chord's length.
    EXPECT_NEAR(line.tangents[1].x, 0.75f, 1e-6f);
    EXPECT_NEAR(line.tangents[1].y, 0.25f, 1e-6f);
    // An input point is met exactly.
    EXPECT_EQ(centreLinePoint(line, 0.5f), bent[1]);
    const HermiteCurve curve = line.curve();
    EXPECT_EQ(hermitePoint(curve, 1, 1.0f), bent[2]);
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
    const CurlFrame frame = firstCurlFrame(up, start, chordEnd, Vec3f{0, 1, 0.5f});
    EXPECT_NEAR(frame.normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(frame.binormal.x, -1.0f, 1e-6f) << "binormal = tangent x normal";
}

TEST(CurlPlan, CarriesFramesAlongACircleWithoutTwist) {
    CurlPlan plan;
    plan.sampleCount = 32;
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
    const CurlPlace middle = evaluateCurlPlan(plan, 0.5f);
    EXPECT_NEAR(middle.arcLength, 0.05f * 15.5f, 1e-4f);
    EXPECT_EQ(middle.weightedLength, middle.arcLength) << "nothing weighted";
}

TEST(CurlPlan, NarrowsAStretchedCurlUntilItGoesStraight) {
    EXPECT_EQ(stretchNarrowing(0.0f, 5.0f, 1.0f), 1.0f);
    EXPECT_EQ(stretchNarrowing(0.2f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(stretchNarrowing(0.2f, 2.0f, 0.0f), 0.0f);
    const float c = 6.2831855f * 1.0f * 0.5f;
    // b = 1 - (s^2 - 1) / c^2 at 0.64: its square root.
    const float s = std::sqrt(1.0f + 0.36f * c * c);
    EXPECT_NEAR(stretchNarrowing(0.5f, s, 1.0f), 0.8f, 1e-5f);
    EXPECT_EQ(stretchNarrowing(0.5f, 100.0f, 1.0f), 0.0f);
    // The quadratic below b = 0.25 meets the square root there.
    const float quarter = std::sqrt(1.0f + 0.75f * c * c);
    EXPECT_NEAR(stretchNarrowing(0.5f, quarter * 1.0001f, 1.0f), 0.5f, 1e-3f);
    EXPECT_NEAR(stretchNarrowing(0.5f, quarter * 0.9999f, 1.0f), 0.5f, 1e-3f);
}

TEST(CurlPlan, EasesTheRadiusInOverTheFirstQuarter) {
    EXPECT_EQ(curlEaseIn(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(curlEaseIn(0.25f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(curlEaseIn(0.01f, 1.0f, 0.25f), 1.0f) << "a quarter turn comes first";
    EXPECT_EQ(curlEaseIn(0.125f, -0.0f, 0.0f), 0.5f);
}

} // namespace
} // namespace velloran
