/*
 * Checks what predictGuide writes before the rods are solved: the predicted points, targets and
 * segments in a GuideScratch, and the positions, velocities and frames in the solver state. Some
 * tests let simtest::predictAll do the whole setup. The others start a GuideSolver, overwrite
 * currentRest with a moved pose through buildFrameRest, make the StepConstants and then call
 * predictGuide with a guide index. That order matters, because the constants need the
 * maxGuideLength that the started solver holds. The last test samples gustyWindVelocity directly,
 * without a solver.
 */
#include "simulation/predictGuide.h"

#include "simulation/PointParams.h"
#include "simulation/SimMaps.h"
#include "simulation/StepConstants.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/gustyWindVelocity.h"
#include "simulation/runBatch.h"
#include "simulation/solveRods.h"
#include "simulation/tests/solverFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using simtest::expectNear;
using simtest::guidesThrough;

// With no gravity and no wind, a change in the points comes from the root's motion or from the
// setting a test adds. Damping and drag keep their defaults, so a test that needs exact velocities
// clears them itself.
SimSettings stillAir() {
    SimSettings settings;
    settings.gravity = 0.0f;
    settings.windSpeed = 0.0f;
    return settings;
}

TEST(predictGuide, AGuideRestingUnderGravityStaysPut) {
    // Groomed under gravity, the head still: prediction and rod solve leave it as it is.
    const auto guides = guidesThrough(
        {simtest::arc({0, 0, 0}, 8, 0.5f, 0.2f), simtest::arc({1, 0, 0}, 8, 0.5f, -0.3f)});
    simtest::PredictedGuides p = simtest::predictAll(SimSettings{}, guides);
    ASSERT_EQ(p.solved, (std::vector<bool>{true, true}));
    GuideSolver::Impl& s = p.solver.impl();
    // This has to be a copy: s refers to the live solver state, so reading the frames after the
    // solve would compare the array with itself.
    const std::vector<Quat> frames = s.pointFrames;
    for (std::size_t j = 0; j < 2; ++j) {
        const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[j]);
        solveRods(8, &lane, 1, 6, threadRodWorkspace());
        for (std::size_t k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            expectNear(p.scratch[j].predicted[k], guides->guides[j].points[k], 1e-6f);
            // Frames of all guides lie in one flat array. With 8 points per guide, point 3 of
            // guide 1 is entry 11.
            expectNear(s.pointFrames[8 * j + k], frames[8 * j + k], 1e-6f);
        }
    }
}

TEST(predictGuide, WithoutGroomedGravityTheFullGravityPulls) {
    SimSettings settings;
    settings.groomedUnderGravity = false;
    // Damping and drag would shrink the velocity and spoil the closed form below.
    settings.damping = 0.0f;
    settings.drag = 0.0f;
    simtest::PredictedGuides p =
        simtest::predictAll(settings, guidesThrough({simtest::straightUp({0, 0, 0}, 3, 1.0f)}));
    const float dt = p.step.dt;
    // The velocity is updated first and then moves the point, so a point at rest falls by g * dt *
    // dt in one step, not by half of that. The tip starts at y = 2.
    EXPECT_FLOAT_EQ(p.scratch[0].predicted[2].y, 2.0f - 980.0f * dt * dt);
    EXPECT_EQ(p.scratch[0].predicted[0], (Vec3f{0, 0, 0}));
}

// The guide turned by q about the origin.
std::vector<Vec3f> turned(const std::vector<Vec3f>& points, const Quat& q) {
    std::vector<Vec3f> out;
    for (const Vec3f& p : points)
        out.push_back(rotate(q, p));
    return out;
}

TEST(predictGuide, InertiaCarriesTheGuideWithATurningRoot) {
    const std::vector<Vec3f> rest = simtest::arc({0, 0, 0}, 4, 1.0f, 0.3f);
    // The quaternion holds the half angle, so 0.4 here turns the guide by 0.8 radians about z.
    const Quat turn = normalized(Quat{std::cos(0.4f), 0, 0, std::sin(0.4f)});
    // An inertia of 0 carries the whole state along with the root, while 1 leaves it behind. The
    // 1.5 case must behave exactly like 1 and not push the guide backwards.
    for (const float inertia : {0.0f, 1.0f, 1.5f}) {
        SCOPED_TRACE(inertia);
        SimSettings settings = stillAir();
        settings.inertia = inertia;
        GuideSolver solver;
        solver.start(settings, 24.0, 1, simtest::inputsOf(guidesThrough({rest})));
        GuideSolver::Impl& s = solver.impl();
        // Only currentRest gets the turned pose. The pose from start() remains the previous one,
        // so the step sees the root turn between the two.
        buildFrameRest(*guidesThrough({turned(rest, turn)}), nullptr, s.rootCorners, s.guideOffsets,
                       s.currentRest);
        // A zero velocity would look the same under any turn, so the points need one that shows
        // whether it was rotated.
        for (Vec3f& v : s.velocities)
            v = {1, 0, 0};
        const std::vector<Quat> frames = s.pointFrames;
        const StepConstants step =
            makeStepConstants(settings, 24.0, s.maxGuideLength, false, nullptr);
        GuideScratch scratch;
        EXPECT_TRUE(predictGuide(s, step, scratch, 0, 0.0f, 1.0f, 1.0, false));
        // Point 0 sits at the origin, which is the centre of the turn, so it could not tell the
        // cases apart.
        for (std::size_t k = 1; k < 4; ++k) {
            SCOPED_TRACE(k);
            expectNear(scratch.targets[k], rotate(turn, rest[k]), 1e-5f);
            if (inertia == 0.0f) {
                expectNear(s.positions[k], rotate(turn, rest[k]), 1e-5f);
                expectNear(s.velocities[k], rotate(turn, {1, 0, 0}), 1e-6f);
                expectNear(s.pointFrames[k], normalized(turn * frames[k]), 1e-6f);
            } else {
                // The comparison is exact on purpose: with full inertia the state must be left
                // alone, not rotated by something close to the identity.
                EXPECT_EQ(s.positions[k], rest[k]);
                EXPECT_EQ(s.velocities[k], (Vec3f{1, 0, 0}));
                EXPECT_EQ(s.pointFrames[k], frames[k]);
            }
        }
    }
}

TEST(predictGuide, OnePointGuidesAndPinnedPointsLandOnTheirTargets) {
    const auto guides = guidesThrough({{{3, 0, 0}}, {}, simtest::straightUp({0, 0, 0}, 3, 1.0f)});
    SimSettings settings;
    settings.groomedUnderGravity = false;
    GuideSolver solver;
    solver.start(settings, 24.0, 1, simtest::inputsOf(guides));
    GuideSolver::Impl& s = solver.impl();
    const Vec3f shift{0, 0, 2};
    auto moved = guidesThrough({{{3, 0, 2}}, {}, simtest::straightUp(shift, 3, 1.0f)});
    buildFrameRest(*moved, nullptr, s.rootCorners, s.guideOffsets, s.currentRest);
    const StepConstants step = makeStepConstants(settings, 24.0, s.maxGuideLength, false, nullptr);
    // Point 1 of the last guide pinned by a strength of 0.
    SimMaps maps;
    // Map values run over the points of all guides in order. Entry 0 is the one-point guide, the
    // empty guide adds none, and entries 1 to 3 are the last guide, so the 0 at entry 2 falls on
    // its point 1.
    maps.values[7] = {1.0f, 1.0f, 0.0f, 1.0f};
    // The solver was started without maps, so the per-point values are switched on and built by
    // hand before the first call.
    s.usePointParams = true;
    buildPointParams(settings, &maps, step, s.rootProfile, s.profileRootFactor, s.pointParams);
    GuideScratch scratch;
    // False tells the caller that there is nothing left to solve. A lone point has no segment, so
    // its position is written straight to the target, here from z = 0 to z = 2.
    EXPECT_FALSE(predictGuide(s, step, scratch, 0, 0.0f, 1.0f, 1.0, true));
    EXPECT_EQ(s.positions[0], (Vec3f{3, 0, 2}));
    EXPECT_FALSE(predictGuide(s, step, scratch, 1, 0.0f, 1.0f, 1.0, true));
    EXPECT_TRUE(predictGuide(s, step, scratch, 2, 0.0f, 1.0f, 1.0, true));
    // The pinned point follows the rest pose: (0, 1, 0) plus the shift gives (0, 1, 2). Gravity
    // leaves it alone, while the free tip above it drops below y = 2.
    expectNear(scratch.predicted[1], Vec3f{0, 1, 2}, 1e-6f);
    EXPECT_EQ(scratch.predicted[1], scratch.targets[1]);
    EXPECT_LT(scratch.predicted[2].y, 2.0f);
    EXPECT_EQ(scratch.segments[1].inverseMass, 0.0f);
    // Unit segments: the inverse inertia is the unmasked inverse mass over L^2.
    EXPECT_EQ(scratch.segments[1].inverseInertia, 1.0f);
    EXPECT_EQ(scratch.corrections, std::vector<Vec3f>(4));
}

TEST(predictGuide, SegmentsSwitchBendAndTwistOff) {
    struct Case {
        float bend, twist;
        bool bendOn, twistOn;
    };
    for (const Case& c : std::vector<Case>{
             {0.0f, 0.0f, false, false}, {0.5f, 0.0f, true, false}, {0.0f, 1.0f, false, true}}) {
        SimSettings settings = stillAir();
        settings.bend = c.bend;
        settings.twist = c.twist;
        simtest::PredictedGuides p =
            simtest::predictAll(settings, guidesThrough({simtest::straightUp({}, 3, 0.5f)}));
        const SegmentParams& seg = p.scratch[0].segments[1];
        EXPECT_EQ(seg.restLength, 0.5f);
        EXPECT_EQ(seg.inverseMass, 1.0f);
        // The inverse inertia is the inverse mass over the squared length, here 1 / (0.5 * 0.5) =
        // 4.
        EXPECT_FLOAT_EQ(seg.inverseInertia, 4.0f);
        // A negative compliance marks a constraint as off, so 0 still counts as on. Testing the
        // sign matters more than the size here.
        EXPECT_EQ(seg.bendCompliance >= 0.0f, c.bendOn);
        EXPECT_EQ(seg.twistCompliance >= 0.0f, c.twistOn);
        // Segment 0 has its bend off in all three cases, even where the bend setting is 0.5.
        EXPECT_EQ(p.scratch[0].segments[0].bendCompliance, -1.0f);
    }
}

TEST(predictGuide, WindDragsTheHairAlongItsDirection) {
    SimSettings settings = stillAir();
    settings.windSpeed = 50.0f;
    settings.windGust = 0.0f;
    // The direction has length 2 to show that it is normalized: the wind must blow at 50, not at
    // 100.
    settings.windDirection = {0, 0, 2};
    settings.damping = 0.0f;
    simtest::PredictedGuides p =
        simtest::predictAll(settings, guidesThrough({simtest::straightUp({}, 3, 1.0f)}));
    const float dt = p.step.dt;
    // Drag shrinks the hair's velocity relative to the wind. A factor of 1 would leave the hair at
    // rest, and a factor of 0 would carry it at the full 50.
    const float u = (0.0f - 50.0f) * p.step.dragFactor + 50.0f;
    EXPECT_FLOAT_EQ(p.scratch[0].predicted[2].z, u * dt);
    EXPECT_EQ(p.scratch[0].predicted[2].x, 0.0f);
    // Gusts scale the wind speed, so a gust of 1 on a speed of 0 must leave the tip exactly where
    // it was.
    settings.windSpeed = 0.0f;
    settings.windGust = 1.0f;
    p = simtest::predictAll(settings, guidesThrough({simtest::straightUp({}, 3, 1.0f)}));
    EXPECT_EQ(p.scratch[0].predicted[2], (Vec3f{0, 2, 0}));
}

TEST(gustyWindVelocity, GustsVaryTheWindButNeverReverseIt) {
    const Vec3f d = normalized(Vec3f{1, 0.5f, 0});
    // Without gusts the wind is the same everywhere, so this holds exactly whatever the position
    // and the last two arguments are.
    EXPECT_EQ(gustyWindVelocity({3, 4, 5}, d, 20.0f, 0.0f, 1, 2), d * 20.0f);
    float lowest = 1e9f;
    float highest = 0.0f;
    for (uint64_t i = 0; i < 400; ++i) {
        // Hashing the index gives the same 400 sample positions on each run, so the bounds below
        // cannot fail by chance.
        const Vec3f at{unitFloat(hashCombine(uint64_t{1}, i)) * 40.0f,
                       unitFloat(hashCombine(uint64_t{2}, i)) * 40.0f, 0.0f};
        const Vec3f w = gustyWindVelocity(at, d, 20.0f, 1.0f, 7, 8);
        EXPECT_GE(dot(w, d), 0.0f);
        lowest = std::min(lowest, length(w));
        highest = std::max(highest, length(w));
    }
    // The speed has to swing by more than 5 to both sides of the steady 20, which rules out gusts
    // that merely strengthen or merely weaken the wind.
    EXPECT_LT(lowest, 15.0f);
    EXPECT_GT(highest, 25.0f);
}

} // namespace
} // namespace velloran
