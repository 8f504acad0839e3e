/*
 * Checks the small formulas that turn user settings into per-substep numbers, first on their own
 * and then as makeStepConstants combines them. The expected values are worked out by hand around a
 * reference substep of 1/96 s, at which fractions and compliances apply unscaled. The rest covers
 * the edges: settings out of range, directions of zero length and interpolation beyond its ends.
 */
#include "simulation/solverFormulas.h"

#include "simulation/SimSettings.h"
#include "simulation/StepConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(solverFormulas, StepFactorConvertsAFractionPerReferenceStep) {
    struct Case {
        float a, dt, expected, tolerance;
    };
    const float ref = 1.0f / 96.0f;
    // The factor is 1 - (1 - a)^(dt / ref). With a = 0.5 and half the reference step it is 1 -
    // sqrt(0.5) = 0.2929, and two such steps leave sqrt(0.5)^2 = 0.5, the same as one full step.
    // Fractions outside 0 to 1 are clamped, and NaN counts as 0.
    const std::vector<Case> cases{
        {0.5f, ref, 0.5f, 1e-6f},          {0.5f, 1.0f / 192.0f, 1.0f - std::sqrt(0.5f), 1e-6f},
        {1.0f, 1.0f / 192.0f, 1.0f, 0.0f}, {1.5f, ref, 1.0f, 0.0f},
        {0.0f, ref, 0.0f, 0.0f},           {-0.5f, ref, 0.0f, 0.0f},
        {std::nanf(""), ref, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // A tolerance of 0 makes this an exact comparison for the clamped cases.
        EXPECT_NEAR(stepFactor(c.a, c.dt, ref), c.expected, c.tolerance);
    }
    EXPECT_NEAR(stepFactor(0.5f, 1.0f / 192.0f, ref), 0.2929f, 1e-4f);
}

TEST(solverFormulas, CompliancesFollowTheStiffness) {
    EXPECT_EQ(stiffnessCompliance(1.0f), 0.0f);
    // Stiffness above 1 counts as 1, so a compliance cannot turn negative, which would read as a
    // switched-off constraint.
    EXPECT_EQ(stiffnessCompliance(2.0f), 0.0f);
    EXPECT_NEAR(stiffnessCompliance(0.5f), 0.3f, 1e-6f);
    // Clamped to 0.0001 below.
    EXPECT_EQ(stiffnessCompliance(0.0f), stiffnessCompliance(0.0001f));
    EXPECT_EQ(stretchCompliance(1.0f), 0.0f);
    EXPECT_EQ(stretchCompliance(0.0f), 0.6666667f);
    EXPECT_EQ(stretchCompliance(-1.0f), 0.6666667f);
}

TEST(solverFormulas, StepConstantsSwitchConstraintsAndScaleCompliances) {
    struct Case {
        float stretch, bend, twist;
        // A compliance of -1 marks a constraint that is off, while 0 means fully stiff: bend 0
        // gives -1 and bend 1 gives 0. The switch belongs to makeStepConstants, since
        // stiffnessCompliance itself clamps 0 to a small stiffness.
        float stretchFactor, stretchCompliance, bendCompliance, twistCompliance;
    };
    // 4 substeps at 24 fps: dt = 1/96, so the compliance scale is 1.
    const std::vector<Case> cases{
        {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, -1.0f},
        {0.0f, 1.0f, 1.0f, 0.0f, 0.6666667f, 0.0f, 0.0f},
        {0.5f, 0.5f, 0.0f, 0.5f, 0.6666667f * 0.5f, 0.3f, -1.0f},
    };
    for (const Case& c : cases) {
        SimSettings settings;
        settings.stretchStiffness = c.stretch;
        settings.bend = c.bend;
        settings.twist = c.twist;
        const StepConstants step = makeStepConstants(settings, 24.0, 0.0f, false, nullptr);
        EXPECT_FLOAT_EQ(step.complianceScale, 1.0f);
        EXPECT_NEAR(step.stretchFactor, c.stretchFactor, 1e-6f);
        EXPECT_NEAR(step.stretchCompliance, c.stretchCompliance, 1e-6f);
        EXPECT_NEAR(step.bendCompliance, c.bendCompliance, 1e-6f);
        EXPECT_NEAR(step.twistCompliance, c.twistCompliance, 1e-6f);
    }
    // Twice the substeps: ((1/96)/dt)^2 scales the compliances by four.
    SimSettings settings;
    // Zero stiffness gives a compliance other than 0; at full stiffness it would be 0 and the
    // scale would not show.
    settings.stretchStiffness = 0.0f;
    // At 24 fps dt becomes 1/192, so the ratio is 2 and its square 4.
    settings.substeps = 8;
    const StepConstants fine = makeStepConstants(settings, 24.0, 0.0f, false, nullptr);
    EXPECT_FLOAT_EQ(fine.complianceScale, 4.0f);
    EXPECT_FLOAT_EQ(fine.stretchCompliance, 0.6666667f * 4.0f);
}

TEST(solverFormulas, StepConstantsFallBackForZeroDirections) {
    SimSettings settings;
    settings.gravityDirection = {0.0f, 0.0f, 0.0f};
    settings.windDirection = {0.0f, 0.0f, 0.0f};
    settings.currentDirection = {0.0f, 0.0f, 0.0f};
    // The longest guide of 10 gives a collision reach of 5. The second call passes 0 and still
    // gets a reach of 0.1.
    const StepConstants zero = makeStepConstants(settings, 24.0, 10.0f, false, nullptr);
    EXPECT_EQ(zero.gravityVector, (Vec3f{0.0f, 0.0f, 0.0f}));
    // A zero vector cannot be normalised. Wind and current fall back to +x to keep a unit
    // direction, while gravity simply vanishes.
    EXPECT_EQ(zero.windDirection, (Vec3f{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(zero.currentDirection, (Vec3f{1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(zero.windOn);
    EXPECT_EQ(zero.collisionReach, 5.0f);
    // The length of 2 must not double the force: only the direction counts.
    settings.gravityDirection = {0.0f, -2.0f, 0.0f};
    settings.windDirection = {0.0f, 0.0f, 3.0f};
    // A negative speed still switches the wind on.
    settings.windSpeed = -1.0f;
    const StepConstants set = makeStepConstants(settings, 24.0, 0.0f, false, nullptr);
    EXPECT_EQ(set.gravityVector, (Vec3f{0.0f, -980.0f, 0.0f}));
    EXPECT_EQ(set.windDirection, (Vec3f{0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(set.windOn);
    EXPECT_EQ(set.collisionReach, 0.1f);
}

TEST(solverFormulas, LerpFrameReturnsTheEndsOutsideTheRange) {
    const SolverRootFrame a{{1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    // Normalised, this is a quarter turn about y: w = cos(45 degrees).
    const SolverRootFrame b{{5.0f, 2.0f, 3.0f}, normalized(Quat{1.0f, 0.0f, 1.0f, 0.0f})};
    // Below 0 there is no extrapolation, and at the ends the frame is compared exactly, so no
    // rounding from the blend may creep in.
    for (float t : {-1.0f, 0.0f}) {
        const SolverRootFrame f = lerpFrame(a, b, t);
        EXPECT_EQ(f.position, a.position);
        EXPECT_EQ(f.rotation, a.rotation);
    }
    for (float t : {1.0f, 2.0f}) {
        const SolverRootFrame f = lerpFrame(a, b, t);
        EXPECT_EQ(f.position, b.position);
        EXPECT_EQ(f.rotation, b.rotation);
    }
    const SolverRootFrame half = lerpFrame(a, b, 0.5f);
    EXPECT_EQ(half.position, (Vec3f{3.0f, 2.0f, 3.0f}));
    // Half of a quarter turn about y.
    const float angle = 2.0f * std::acos(half.rotation.w);
    EXPECT_NEAR(angle, 3.14159265f / 4.0f, 1e-5f);
}

} // namespace
} // namespace velloran
