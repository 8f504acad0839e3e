/*
 * Checks how points get wet and dry and what wetness does to the prediction. WetGuide starts a
 * solver on its guides and prepares the step and a scratch for the first of them, so that a test
 * can call updateWetness alone or the whole predictGuide. Submersion is read from the scratch,
 * while wetness lives in the solver's state and carries over from one update to the next.
 */
#include "simulation/wetness.h"

#include "mesh/ScalpMesh.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/predictGuide.h"
#include "simulation/tests/solverFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

using simtest::guidesThrough;

struct WetGuide {
    GuideSolver solver;
    StepConstants step;
    GuideScratch scratch;

    WetGuide(const SimSettings& settings, std::vector<std::vector<Vec3f>> points) {
        solver.start(settings, 24.0, 1, simtest::inputsOf(guidesThrough(points)));
        GuideSolver::Impl& s = solver.impl();
        s.currentRest = s.previousRest;
        // Follows the solver's start, which decides from the settings whether wetness is tracked
        // and leaves the array empty if not.
        step = makeStepConstants(settings, 24.0, s.maxGuideLength, !s.wetness.empty(), nullptr);
        // Names the guide and its point range by hand, so that updateWetness can run without a
        // prediction before it. Guide 0 starts at point 0, so the next guide's offset is also its
        // point count.
        scratch.guide = 0;
        scratch.firstPoint = 0;
        scratch.pointCount = s.guideOffsets[1];
    }
    GuideSolver::Impl& state() { return solver.impl(); }
};

SimSettings wetSettings(bool water, float rain) {
    SimSettings settings;
    settings.water = water;
    settings.rain = rain;
    settings.gravity = 0.0f;
    return settings;
}

TEST(wetness, IsTrackedOnlyWithWaterOrRain) {
    const std::vector<std::vector<Vec3f>> points{simtest::straightUp({0, 0, 0}, 3, 0.5f)};
    EXPECT_TRUE(WetGuide(wetSettings(false, 0.0f), points).state().wetness.empty());
    EXPECT_EQ(WetGuide(wetSettings(false, 0.5f), points).state().wetness.size(), 3u);
    EXPECT_EQ(WetGuide(wetSettings(true, 0.0f), points).state().wetness.size(), 3u);
}

TEST(wetness, RainAloneSettlesBelowOne) {
    WetGuide g(wetSettings(false, 1.0f), {simtest::straightUp({0, 0, 0}, 3, 0.5f)});
    for (int i = 0; i < 5000; ++i)
        updateWetness(g.state(), g.step, g.scratch);
    // One update wets and then dries: w becomes (w + r(1 - w))(1 - d). Setting the result equal to
    // w gives r(1 - d) / (r + d - rd); with r = d = 0.5 that is 0.25 / 0.75 = 1/3. The many
    // updates above are there to reach this limit.
    const float r = g.step.rainFactor;
    const float d = g.step.dryFactor;
    for (const float w : g.state().wetness)
        EXPECT_NEAR(w, r * (1.0f - d) / (r + d - r * d), 1e-4f);
}

TEST(wetness, DeepUnderWaterWetsWithoutDrying) {
    SimSettings settings = wetSettings(true, 0.0f);
    settings.waterLevel = 10.0f;
    WetGuide g(settings, {simtest::straightUp({0, 0, 0}, 3, 0.5f)});
    updateWetness(g.state(), g.step, g.scratch);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(g.scratch.submersion[k], 1.0f);
        // From dry, a single update gives exactly the blend; had drying been applied as well, the
        // value would be lower.
        EXPECT_EQ(g.state().wetness[k], g.step.wettingBlend);
    }
    // Well above the water the same guide is dry and stays so.
    settings.waterLevel = -10.0f;
    WetGuide above(settings, {simtest::straightUp({0, 0, 0}, 3, 0.5f)});
    updateWetness(above.state(), above.step, above.scratch);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(above.scratch.submersion[k], 0.0f);
        EXPECT_EQ(above.state().wetness[k], 0.0f);
    }
}

TEST(wetness, SoakedHairBendsLikeAQuarterLessBend) {
    SimSettings settings = wetSettings(false, 0.5f);
    settings.wetWeight = 0.5f;
    WetGuide g(settings, {simtest::arc({0, 0, 0}, 4, 0.5f, 0.2f)});
    GuideSolver::Impl& s = g.state();
    // Starts the hair fully wet instead of waiting for rain to soak it.
    s.wetness.assign(4, 1.0f);
    // The prediction updates wetness itself, so drying is turned off to hold it at exactly 1.
    g.step.dryFactor = 0.0f;
    ASSERT_TRUE(predictGuide(s, g.step, g.scratch, 0, 0.0f, 1.0f, 1.0 / 24.0, true));
    for (std::size_t k = 1; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(s.wetness[k], 1.0f);
        // At wetness 1 the bend counts for 0.75 of its setting, and the result is scaled by the
        // step and the segment's rest length. The loop starts at 1 because a segment is stored at
        // its outer point.
        const float expected = stiffnessCompliance(0.75f * settings.bend) * g.step.complianceScale *
                               s.currentRest.inverseLengthTerms[k];
        EXPECT_FLOAT_EQ(g.scratch.segments[k].bendCompliance, expected);
    }
}

TEST(wetness, APointWithoutAClosestWaterPointIsInAir) {
    SimSettings settings = wetSettings(true, 0.0f);
    // No distance to a NaN position can be the smallest, so the search finds no closest point for
    // it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WetGuide g(settings, {{{0.5f, -1.0f, 0.5f}, {0.5f, -0.5f, 0.5f}, {nan, nan, nan}}});
    // Water one above the square's plane: the first two points lie deep under it.
    const ScalpMesh water =
        simtest::flatScalp()->withPoints({{-5, 1, -5}, {-5, 1, 5}, {5, 1, -5}, {5, 1, 5}});
    // The step keeps only a pointer, so the mesh must outlive the update. Its plane is at y = 1,
    // which puts the first two points 2 and 1.5 below it.
    g.step.waterSurface = &water;
    // Given by hand, because a length measured through the NaN point would be NaN as well.
    g.state().guideLengths[0] = 1.0f;
    updateWetness(g.state(), g.step, g.scratch);
    EXPECT_EQ(g.scratch.submersion, (std::vector<float>{1.0f, 1.0f, 0.0f}));
}

TEST(wetness, AOnePointGuideKeepsItsWetness) {
    WetGuide g(wetSettings(false, 1.0f), {{{0, 0, 0}}});
    // Full rain would change this value in an update, so finding 0.3 again shows that a guide
    // without segments is left out.
    g.state().wetness[0] = 0.3f;
    EXPECT_FALSE(predictGuide(g.state(), g.step, g.scratch, 0, 0.0f, 1.0f, 1.0 / 24.0, true));
    EXPECT_EQ(g.state().wetness[0], 0.3f);
}

TEST(wetness, BuoyancyLiftsHairUnderStillWater) {
    SimSettings settings = wetSettings(true, 0.0f);
    settings.gravity = 9.8f;
    settings.groomedUnderGravity = false;
    settings.waterLevel = 10.0f;
    WetGuide g(settings, {simtest::straightUp({0, 0, 0}, 3, 0.5f)});
    GuideSolver::Impl& s = g.state();
    ASSERT_TRUE(predictGuide(s, g.step, g.scratch, 0, 0.0f, 1.0f, 1.0 / 24.0, true));
    // Buoyancy of 0.9 against full gravity: a slight net sink, far less than in air.
    const float sink = s.positions[2].y - g.scratch.predicted[2].y;
    EXPECT_GT(sink, 0.0f);
    // A free fall over one substep from rest covers dt * dt * 9.8. Buoyancy of 0.9 leaves a tenth
    // of that, and the bound allows twice as much.
    EXPECT_LT(sink, 0.2f * g.step.dt * g.step.dt * 9.8f);
}

} // namespace
} // namespace velloran
