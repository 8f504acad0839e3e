/*
 * Exercises the rod solve on small guides whose right answer is known. A test lets predictAll fill
 * the predicted points, targets and frames, disturbs some of them, wraps a guide's state in a lane
 * with rodLaneOf and runs solveRods, which corrects that state in place. Results are then read
 * from two places: points from the guide's own scratch, and frames from the solver's pointFrames,
 * which the guides of a batch share.
 */
#include "simulation/solveRods.h"

#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/predictGuide.h"
#include "simulation/runBatch.h"
#include "simulation/tests/solverFixtures.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using simtest::expectNear;
using simtest::guidesThrough;

// No gravity, no wind, stiff stretch and no pull toward the groomed shape unless asked.
SimSettings freeRod(float bend = 0.5f, float twist = 0.5f) {
    // Stretch and wind are not set here and keep the SimSettings defaults.
    SimSettings settings;
    settings.gravity = 0.0f;
    settings.bend = bend;
    settings.twist = twist;
    settings.rootStiffnessProfile = Ramp(0.0f);
    return settings;
}

float angleBetween(const Vec3f& a, const Vec3f& b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp.
    return std::acos(std::clamp(dot(normalized(a), normalized(b)), -1.0f, 1.0f));
}

// The turn about z taking frame a to frame b, in radians.
float twistAngle(const Quat& a, const Quat& b) {
    // The turn from a to b in a's own axes. A pure turn about z by 0.5 rad has w = cos(0.25) and z
    // = sin(0.25), so atan2 gives 0.25 and doubling restores 0.5, sign included.
    const Quat d = conj(a) * b;
    return 2.0f * std::atan2(d.z, d.w);
}

TEST(solveRods, LeavesTheRestConfigurationAndZeroIterationsAlone) {
    const auto guides = guidesThrough({simtest::arc({0, 0, 0}, 6, 0.7f, 0.25f)});
    // The rest shape has to be a fixed point of the passes: six of them may move it by rounding
    // only, which is why that branch has a tolerance while the branch without passes demands
    // equality.
    for (const int iterations : {0, 6}) {
        SCOPED_TRACE(iterations);
        simtest::PredictedGuides p = simtest::predictAll(freeRod(), guides);
        // Disturb the guide: with no passes nothing may change, bit for bit.
        if (iterations == 0)
            p.scratch[0].predicted[3].x += 0.3f;
        // Copied first, because the solve overwrites both arrays.
        const std::vector<Vec3f> before = p.scratch[0].predicted;
        const std::vector<Quat> frames = p.solver.impl().pointFrames;
        const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
        solveRods(6, &lane, 1, iterations, threadRodWorkspace());
        for (std::size_t k = 0; k < 6; ++k) {
            if (iterations == 0) {
                EXPECT_EQ(p.scratch[0].predicted[k], before[k]);
                EXPECT_EQ(p.solver.impl().pointFrames[k], frames[k]);
            } else {
                expectNear(p.scratch[0].predicted[k], before[k], 1e-6f);
                expectNear(p.solver.impl().pointFrames[k], frames[k], 1e-6f);
            }
        }
    }
}

TEST(solveRods, AStretchedStraightGuideReturnsToItsLengths) {
    for (const std::size_t n : {2u, 3u, 8u}) {
        SCOPED_TRACE(n);
        simtest::PredictedGuides p =
            simtest::predictAll(freeRod(), guidesThrough({simtest::straightUp({}, n, 1.0f)}));
        std::vector<Vec3f>& x = p.scratch[0].predicted;
        // Scaling y about a root at 0 makes each segment 1.1 long and leaves the root where it is.
        for (std::size_t k = 0; k < n; ++k)
            x[k].y *= 1.1f;
        const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
        solveRods(n, &lane, 1, 6, threadRodWorkspace());
        // The root is compared exactly: the correction has to come from the other points alone.
        EXPECT_EQ(x[0], (Vec3f{0, 0, 0}));
        for (std::size_t k = 1; k < n; ++k) {
            EXPECT_NEAR(length(x[k] - x[k - 1]), 1.0f, 1e-3f);
            EXPECT_NEAR(x[k].x, 0.0f, 1e-6f);
        }
    }
}

TEST(solveRods, AZeroLengthSegmentGivesNoCorrection) {
    simtest::PredictedGuides p =
        simtest::predictAll(freeRod(), guidesThrough({{{0, 0, 0}, {0, 0, 0}}}));
    // Both rest points coincide, so the segment has rest length 0 and no direction. Moving its end
    // away must bring no pull back and no NaN from dividing by that length: point and frame come
    // out as they went in.
    p.scratch[0].predicted[1] = {0.2f, 0.1f, 0};
    const Quat frame = p.solver.impl().pointFrames[1];
    const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
    solveRods(2, &lane, 1, 6, threadRodWorkspace());
    EXPECT_EQ(p.scratch[0].predicted[1], (Vec3f{0.2f, 0.1f, 0}));
    EXPECT_EQ(p.solver.impl().pointFrames[1], frame);
}

// A straight rest guide of three points, its last segment bent by 0.5 rad in the prediction
// with its frame following it; returns the bend left after the solve.
float bendLeft(float bend) {
    simtest::PredictedGuides p =
        simtest::predictAll(freeRod(bend), guidesThrough({simtest::straightUp({}, 3, 1.0f)}));
    GuideSolver::Impl& s = p.solver.impl();
    // A quaternion holds half the angle, so 0.25 here is the turn of 0.5 rad about z.
    const Quat turn{std::cos(0.25f), 0, 0, std::sin(0.25f)};
    p.scratch[0].predicted[2] = Vec3f{0, 1, 0} + rotate(turn, {0, 1, 0});
    // Multiplied from the left, the turn acts in world axes, just as it did on the segment. The
    // frame therefore stays in line with its segment, and only the bend between frames 1 and 2
    // departs from rest.
    s.pointFrames[2] = turn * s.pointFrames[2];
    const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
    solveRods(3, &lane, 1, 6, threadRodWorkspace());
    const std::vector<Vec3f>& x = p.scratch[0].predicted;
    // Whatever the bend setting, the segment must keep its length, or the angle returned would
    // come from a distorted guide.
    EXPECT_NEAR(length(x[2] - x[1]), 1.0f, 1e-3f);
    return angleBetween(x[2] - x[1], x[1] - x[0]);
}

// The same guide with its last frame twisted by 0.5 rad about its own axis; the twist left.
float twistLeft(float twist) {
    simtest::PredictedGuides p = simtest::predictAll(
        freeRod(0.5f, twist), guidesThrough({simtest::straightUp({}, 3, 1.0f)}));
    GuideSolver::Impl& s = p.solver.impl();
    const Quat rest = s.pointFrames[2];
    // Multiplied from the right, the turn is about the frame's own z, which runs along the
    // segment. The points still fit the frame, and only the twist against frame 1 departs from
    // rest.
    s.pointFrames[2] = rest * Quat{std::cos(0.25f), 0, 0, std::sin(0.25f)};
    const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
    solveRods(3, &lane, 1, 6, threadRodWorkspace());
    return twistAngle(s.pointFrames[1], s.pointFrames[2]);
}

TEST(solveRods, BendAndTwistSwitchOffOnlyTheirComponents) {
    // Bend 0 frees components 3 and 4: the bent guide stays bent; stiff bend straightens it.
    EXPECT_NEAR(bendLeft(0.0f), 0.5f, 0.02f);
    // The bound is half of the 0.5 rad put in: six passes have to take out most of the bend, not
    // the whole of it.
    EXPECT_LT(bendLeft(1.0f), 0.25f);
    // Twist 0 frees component 5 only: the twist stays; stiff twist takes most of it out.
    EXPECT_NEAR(twistLeft(0.0f), 0.5f, 1e-3f);
    // The absolute value matters, since a solve that overshot would leave a twist of the other
    // sign.
    EXPECT_LT(std::fabs(twistLeft(1.0f)), 0.25f);
}

TEST(solveRods, APinnedPointStaysWhileItsFrameTurns) {
    simtest::PredictedGuides p =
        simtest::predictAll(freeRod(), guidesThrough({simtest::straightUp({}, 3, 1.0f)}));
    GuideSolver::Impl& s = p.solver.impl();
    // Corrections are shared out by inverse mass, so 0 makes point 1 immovable, and the comparison
    // below can be exact.
    p.scratch[0].segments[1].inverseMass = 0.0f;
    const Vec3f pinned = p.scratch[0].predicted[1];
    // The frame tilted 0.3 rad off its segment: only the frame can follow the segment.
    s.pointFrames[1] = Quat{std::cos(0.15f), std::sin(0.15f), 0, 0} * s.pointFrames[1];
    const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
    solveRods(3, &lane, 1, 6, threadRodWorkspace());
    EXPECT_EQ(p.scratch[0].predicted[1], pinned);
    // The frame's local z has to line up with the segment, which points up y: the tilt of 0.3 rad
    // must shrink below 0.05.
    EXPECT_LT(angleBetween(rotate(s.pointFrames[1], {0, 0, 1}), {0, 1, 0}), 0.05f);
}

TEST(solveRods, ARootFactorOfOnePutsPointsOnTheirTargets) {
    SimSettings settings = freeRod();
    // Replaces the zero ramp from freeRod: a constant 1 gives the points full pull toward their
    // targets all along the guide.
    settings.rootStiffnessProfile = Ramp(1.0f);
    simtest::PredictedGuides p =
        simtest::predictAll(settings, guidesThrough({simtest::arc({}, 5, 1.0f, 0.3f)}));
    // Starts at 1, leaving the root on its target, while the other points share one offset.
    for (std::size_t k = 1; k < 5; ++k)
        p.scratch[0].predicted[k] += Vec3f{0.3f, -0.2f, 0.1f};
    const RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
    solveRods(5, &lane, 1, 3, threadRodWorkspace());
    for (std::size_t k = 0; k < 5; ++k)
        expectNear(p.scratch[0].predicted[k], p.scratch[0].targets[k], 1e-6f);
}

TEST(solveRods, ATurningRootTwistsTheFirstSegment) {
    simtest::PredictedGuides p =
        simtest::predictAll(freeRod(0.5f, 1.0f), guidesThrough({simtest::straightUp({}, 4, 1.0f)}));
    GuideSolver::Impl& s = p.solver.impl();
    const Quat before = s.pointFrames[1];
    // Not const, because the root's turn is applied to the lane after it is filled; frames and
    // points still hold the state from before the turn. The half angle of 0.2 makes it a turn of
    // 0.4 rad.
    RodLane lane = rodLaneOf(p.solver.impl(), p.scratch[0]);
    // The root turned about the guide's own axis.
    lane.rootRotation = Quat{std::cos(0.2f), 0, std::sin(0.2f), 0} * lane.rootRotation;
    solveRods(4, &lane, 1, 6, threadRodWorkspace());
    // At least a quarter of the root's 0.4 rad must have reached the first segment, and with the
    // same sign.
    EXPECT_GT(twistAngle(before, s.pointFrames[1]), 0.1f);
    // A turn about the guide's own axis moves no point of a straight guide, so point 1 stays at
    // height 1.
    expectNear(p.scratch[0].predicted[1], {0, 1, 0}, 1e-4f);
}

// Four bent guides of 9 points, randomly disturbed; the third has a zero-length segment.
simtest::PredictedGuides disturbedBatch(uint64_t seed) {
    // The bend per segment is hashed from the seed and the guide's index: a hash value of 0.75
    // gives 0.4 * 0.75 - 0.2 = 0.1 rad.
    std::vector<std::vector<Vec3f>> points;
    for (uint64_t j = 0; j < 4; ++j)
        points.push_back(simtest::arc({static_cast<float>(j), 0, 0}, 9, 0.5f,
                                      0.4f * unitFloat(hashCombine(seed, j)) - 0.2f));
    // Done before predictAll, so that the zero length is part of the rest shape and not a mere
    // disturbance.
    points[2][4] = points[2][3];
    simtest::PredictedGuides p = simtest::predictAll(freeRod(0.7f, 0.3f), guidesThrough(points));
    for (std::size_t j = 0; j < 4; ++j)
        for (std::size_t k = 1; k < 9; ++k) {
            // The offset depends on nothing but seed, guide and point, so two calls with one seed
            // give identical batches, which the test below relies on. The root, k = 0, is left
            // alone.
            const uint64_t h = hashCombine(hashCombine(seed, j), k);
            p.scratch[j].predicted[k] += Vec3f{unitFloat(h) - 0.5f, unitFloat(hashMix(h)) - 0.5f,
                                               unitFloat(hashMix(h + 1)) - 0.5f} *
                                         0.2f;
        }
    return p;
}

TEST(solveRods, AGuideAloneEqualsItsLaneInABatchOfFour) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        simtest::PredictedGuides batch = disturbedBatch(seed);
        // A second batch from the same seed, so that both solves start from equal bits.
        simtest::PredictedGuides alone = disturbedBatch(seed);
        RodLane lanes[4];
        for (std::size_t j = 0; j < 4; ++j)
            lanes[j] = rodLaneOf(batch.solver.impl(), batch.scratch[j]);
        // Solves the four guides together; the loop below solves their twins one at a time. The
        // results must agree in each bit, not just closely, so that the way guides are grouped
        // into batches cannot alter a simulation.
        solveRods(9, lanes, 4, 6, threadRodWorkspace());
        for (std::size_t j = 0; j < 4; ++j) {
            const RodLane lane = rodLaneOf(alone.solver.impl(), alone.scratch[j]);
            solveRods(9, &lane, 1, 6, threadRodWorkspace());
            EXPECT_TRUE(simtest::sameBits(batch.scratch[j].predicted.data(),
                                          alone.scratch[j].predicted.data(), 9 * sizeof(Vec3f)));
        }
        const auto& a = batch.solver.impl().pointFrames;
        const auto& b = alone.solver.impl().pointFrames;
        EXPECT_TRUE(simtest::sameBits(a.data(), b.data(), a.size() * sizeof(Quat)));
        // The bitwise comparison would also accept the same NaN on both sides, so the guide with
        // the zero-length segment is checked for finite values separately.
        for (std::size_t k = 0; k < 9; ++k)
            EXPECT_TRUE(std::isfinite(batch.scratch[2].predicted[k].x));
        // The solve did something.
        simtest::PredictedGuides untouched = disturbedBatch(seed);
        EXPECT_NE(batch.scratch[0].predicted[5], untouched.scratch[0].predicted[5]);
    }
}

} // namespace
} // namespace velloran
