/*
 * Steps a GuideSolver through small grooms and checks its frame count, its refusals, its output
 * guides and its inner state. A run begins with start, which takes settings, frame rate, start
 * frame and inputs, goes on with step on the same guides, and is read through currentGuides or
 * straight from impl(). The larger runs are compared bit by bit, between one and eight threads and
 * between a solver and its clone. One test goes through SimCache instead and looks at the frames
 * it keeps.
 */
#include "simulation/GuideSolver.h"

#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/SimCache.h"
#include "simulation/SimMaps.h"
#include "simulation/detail/GuideSolverImpl.h"
#include "simulation/tests/solverFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

namespace velloran {
namespace {

using simtest::guidesThrough;
using simtest::inputsOf;
using simtest::straightUp;

// A square of side 2 * half at height y, normal +y.
std::shared_ptr<const ScalpMesh> plane(float y, float half = 10.0f) {
    // Both triangles are wound so that the cross product of their edges points to +y: for the
    // first, (0, 0, 2 half) x (2 half, 0, 0) = (0, 4 half^2, 0). Swapping two indices would turn
    // that face over.
    return std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-half, y, -half}, {-half, y, half}, {half, y, -half}, {half, y, half}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {2, 1, 3}});
}

// A guide of `count` points along +x from the root, `spacing` apart.
std::vector<Vec3f> alongX(const Vec3f& root, std::size_t count, float spacing) {
    std::vector<Vec3f> points;
    for (std::size_t k = 0; k < count; ++k)
        points.push_back(root + Vec3f{spacing * static_cast<float>(k), 0.0f, 0.0f});
    return points;
}

// Returns the text of the invalid_argument that f throws, or an empty string when f throws
// nothing, so a match with a non-empty text also proves the throw. Other exceptions pass through
// to the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

TEST(GuideSolverStep, AdvancesWholeFramesAndReportsEach) {
    struct Case {
        std::size_t guides;
        int32_t frames;
        std::vector<int32_t> progress;
    };
    // Each row holds guides, requested frames and expected reports. A request of 0 or -3 still
    // advances one frame, and a solver without guides counts frames like any other. With {2, 2}
    // the run starts at frame 7, reports 1 and 2 and ends at frame 9.
    const std::vector<Case> cases{
        {2, 2, {1, 2}}, {2, 0, {1}}, {2, -3, {1}}, {0, 3, {1, 2, 3}}, {2, 1, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.guides << " guides, " << c.frames << " frames");
        std::vector<std::vector<Vec3f>> points;
        for (std::size_t g = 0; g < c.guides; ++g)
            points.push_back(straightUp({static_cast<float>(g), 0, 0}, 4, 0.25f));
        const SimInputs inputs = inputsOf(guidesThrough(points));
        GuideSolver solver;
        solver.start(SimSettings{}, 24.0, 7, inputs);
        std::vector<int32_t> progress;
        solver.step(inputs, c.frames, [&](int32_t done) {
            // The frame is already counted when its progress is reported.
            EXPECT_EQ(solver.frame(), 7 + done);
            progress.push_back(done);
        });
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(solver.frame(), 7 + static_cast<int32_t>(c.progress.size()));
        EXPECT_TRUE(solver.started());
    }
}

TEST(GuideSolverStep, RefusesWrongUseAndKeepsTheState) {
    const SimInputs inputs = inputsOf(guidesThrough({straightUp({0, 0, 0}, 4, 0.25f)}));
    GuideSolver idle;
    EXPECT_EQ(messageOf([&] { idle.step(inputs, 1, {}); }), "GuideSolver::step: not started");
    EXPECT_FALSE(idle.started());

    GuideSolver solver;
    solver.start(SimSettings{}, 24.0, 1, inputs);
    solver.step(inputs, 1, {});
    // Copies, since the refused steps below must leave positions and velocities exactly as the one
    // good step left them.
    const std::vector<Vec3f> positions = solver.impl().positions;
    const std::vector<Vec3f> velocities = solver.impl().velocities;
    // In turn: one point too many, one guide too many, an empty set and a null set. The last two
    // are refused here because the solver was started with a guide.
    const std::vector<SimInputs> wrong{
        inputsOf(guidesThrough({straightUp({0, 0, 0}, 5, 0.25f)})),
        inputsOf(guidesThrough({straightUp({0, 0, 0}, 4, 0.25f), straightUp({1, 0, 0}, 4, 0.25f)})),
        inputsOf(std::make_shared<GuideSet>()), inputsOf(nullptr)};
    for (const SimInputs& other : wrong) {
        EXPECT_EQ(messageOf([&] { solver.step(other, 1, {}); }),
                  "GuideSolver::step: other guides than the ones simulated");
        EXPECT_TRUE(solver.started());
        EXPECT_EQ(solver.frame(), 2);
        EXPECT_EQ(solver.impl().positions, positions);
        EXPECT_EQ(solver.impl().velocities, velocities);
    }
    // Without guides a null set is the empty set.
    GuideSolver empty;
    empty.start(SimSettings{}, 24.0, 1, inputsOf(nullptr));
    empty.step(inputsOf(nullptr), 2, {});
    EXPECT_EQ(empty.frame(), 3);
}

TEST(GuideSolverStep, AThrowingStepLeavesTheSolverNotStarted) {
    // The run without guides is tried too, since it also reports progress and so can be stopped by
    // the callback.
    for (const std::size_t guideCount : {std::size_t{0}, std::size_t{3}}) {
        std::vector<std::vector<Vec3f>> points;
        for (std::size_t g = 0; g < guideCount; ++g)
            points.push_back(straightUp({static_cast<float>(g), 0, 0}, 4, 0.25f));
        const SimInputs inputs = inputsOf(guidesThrough(points));
        GuideSolver solver;
        solver.start(SimSettings{}, 24.0, 1, inputs);
        // The callback throws after the second of three frames. By then the state has moved on
        // from where the step began, so the solver drops to not started and refuses further steps,
        // unlike the refusals in the test above, which leave it usable.
        EXPECT_THROW(solver.step(inputs, 3,
                                 [](int32_t done) {
                                     if (done == 2)
                                         throw std::runtime_error("stopped");
                                 }),
                     std::runtime_error);
        EXPECT_FALSE(solver.started());
        EXPECT_EQ(messageOf([&] { solver.step(inputs, 1, {}); }), "GuideSolver::step: not started");
    }
}

TEST(GuideSolverStep, CurrentGuidesCarryIdsRootsPointsAndWetness) {
    // The three guides hold 3, 0 and 1 points, so the offsets are 0, 3, 3, 4, and the empty guide
    // must still come out with its id and root.
    auto guides = guidesThrough({alongX({0, 0, 0}, 3, 0.5f), {}, {{2, 0, 0}}});
    guides->guides[0].root = {1, 0.25f, 0.5f};
    for (const bool wet : {false, true}) {
        SimSettings settings;
        settings.rain = wet ? 1.0f : 0.0f;
        // Turned off so that the guide, groomed straight out along x, sags and the tip check below
        // has motion to see.
        settings.groomedUnderGravity = false;
        GuideSolver solver;
        solver.start(settings, 24.0, 1, inputsOf(guides));
        solver.step(inputsOf(guides), 2, {});
        const std::shared_ptr<const GuideSet> out = solver.currentGuides();
        const GuideSolver::Impl& s = solver.impl();
        ASSERT_EQ(out->guides.size(), 3u);
        for (std::size_t g = 0; g < 3; ++g) {
            const Guide& guide = out->guides[g];
            EXPECT_EQ(guide.id, 10 + g);
            EXPECT_EQ(guide.root, guides->guides[g].root);
            // With no strength map the output is the solver's own positions, cut at the guide
            // offsets.
            const std::vector<Vec3f> points(s.positions.begin() + s.guideOffsets[g],
                                            s.positions.begin() + s.guideOffsets[g + 1]);
            EXPECT_EQ(guide.points, points);
            const auto wetness = guide.pointAttributes.find("wetness");
            ASSERT_EQ(wetness != guide.pointAttributes.end(), wet);
            if (wet) {
                EXPECT_EQ(wetness->second,
                          std::vector<float>(s.wetness.begin() + s.guideOffsets[g],
                                             s.wetness.begin() + s.guideOffsets[g + 1]));
            }
        }
        // The tip fell under gravity; the set is new on every call.
        EXPECT_LT(out->guides[0].points[2].y, 0.0f);
        EXPECT_NE(out, solver.currentGuides());
    }
}

// Strength maps of `values` per point on a guide lying along x, stepped one frame.
GuideSolver stepWithStrength(const std::vector<float>& values) {
    auto guides = guidesThrough({alongX({0, 0, 0}, values.size(), 0.25f)});
    auto maps = std::make_shared<SimMaps>();
    maps->values[7] = values;
    SimInputs inputs = inputsOf(guides);
    inputs.maps = maps;
    SimSettings settings;
    settings.rootStiffnessProfile = Ramp(0.0f);
    // The guide has to sag within the single frame, or the output could not show how far each
    // strength lets it move from the input.
    settings.groomedUnderGravity = false;
    GuideSolver solver;
    solver.start(settings, 24.0, 1, inputs);
    solver.step(inputs, 1, {});
    return solver;
}

TEST(GuideSolverStep, StrengthBlendsTheOutputTowardTheCarriedInput) {
    // A single value strictly between 0 and 1, here 0.5 at point 2, is enough for the solver to
    // keep blendedPositions for all five points.
    const GuideSolver partial = stepWithStrength({1, 1, 0.5f, 0, 1});
    const GuideSolver::Impl& s = partial.impl();
    ASSERT_EQ(s.blendedPositions.size(), 5u);
    const std::vector<Vec3f> input = alongX({0, 0, 0}, 5, 0.25f);
    const std::vector<Vec3f> out = partial.currentGuides()->guides[0].points;
    // A still head carries the input shape unchanged: strength 0 shows it, 0.5 half the motion.
    EXPECT_EQ(out[3], input[3]);
    EXPECT_EQ(s.frameTargets[2], input[2]);
    // The output goes from the carried input toward the simulated point by the strength: a
    // simulated drop of 0.02 would show as a drop of 0.01.
    simtest::expectNear(out[2], input[2] + (s.positions[2] - input[2]) * 0.5f, 1e-6f);
    EXPECT_LT(s.positions[2].y, input[2].y);
    EXPECT_EQ(out[4], s.positions[4]);

    // Strengths of only 0 and 1 pin or free points and need no blended copy.
    const GuideSolver whole = stepWithStrength({1, 1, 0, 1, 1});
    EXPECT_TRUE(whole.impl().blendedPositions.empty());
    EXPECT_TRUE(whole.impl().frameTargets.empty());
    EXPECT_EQ(whole.currentGuides()->guides[0].points, whole.impl().positions);
}

TEST(GuideSolverStep, GroomedUnderGravityHoldsTheShapeOfAStillHead) {
    const std::vector<Vec3f> groomed = simtest::arc({0, 0, 0}, 8, 0.2f, 0.3f);
    for (const bool underGravity : {true, false}) {
        SimSettings settings;
        settings.groomedUnderGravity = underGravity;
        const SimInputs inputs = inputsOf(guidesThrough({groomed}));
        GuideSolver solver;
        solver.start(settings, 24.0, 1, inputs);
        // The largest distance of a point from its groomed place over 48 frames, two seconds at 24
        // fps. Taking the maximum over the frames also catches a guide that swings out and comes
        // back.
        float drift = 0.0f;
        for (int frame = 0; frame < 48; ++frame) {
            solver.step(inputs, 1, {});
            for (std::size_t k = 0; k < groomed.size(); ++k)
                drift = std::max(drift, length(solver.impl().positions[k] - groomed[k]));
        }
        // With the option on, gravity counts as already part of the groomed shape, so the arc
        // stays within 0.001; without it the same arc moves by more than 0.05.
        if (underGravity)
            EXPECT_LT(drift, 1e-3f);
        else
            EXPECT_GT(drift, 0.05f);
    }
}

TEST(GuideSolverStep, GuidesFallOntoAPlaneThroughTheFrameCache) {
    std::vector<std::vector<Vec3f>> points;
    // Each guide is 15 * 2 / 15 = 2 long and starts 0.5 above the plane, so its limp end is long
    // enough to reach the collider.
    for (int g = 0; g < 10; ++g)
        points.push_back(alongX({0.0f, 0.5f, 0.2f * static_cast<float>(g)}, 16, 2.0f / 15.0f));
    SimInputs inputs = inputsOf(guidesThrough(points));
    inputs.colliders = {plane(0.0f)};
    SimSettings settings;
    settings.bend = 0.0f;
    settings.groomedUnderGravity = false;
    settings.startFrame = 1;
    SimCache cache;
    // The cache is configured first, then started at frame 1, then stepped in order; 47 steps of
    // one frame bring it to frame 48 and leave a single unbroken range.
    cache.configure(settings, 24.0);
    cache.start(inputs, 1);
    for (int frame = 2; frame <= 48; ++frame)
        ASSERT_TRUE(cache.step(inputs, static_cast<uint64_t>(frame), 1));
    EXPECT_EQ(cache.lastFrame(), 48);
    EXPECT_EQ((cache.cachedRanges()), (std::vector<std::pair<int32_t, int32_t>>{{1, 48}}));
    // A set drops duplicates, so 48 entries mean that each cached frame has a stamp of its own;
    // none of them is 0.
    std::set<uint64_t> stamps;
    for (int frame = 1; frame <= 48; ++frame)
        stamps.insert(cache.frameStamp(frame));
    EXPECT_EQ(stamps.size(), 48u);
    EXPECT_EQ(stamps.count(0), 0u);
    const std::shared_ptr<const GuideSet> last = cache.guidesAt(48);
    ASSERT_EQ(last->guides.size(), 10u);
    for (const Guide& guide : last->guides) {
        for (const Vec3f& p : guide.points)
            EXPECT_GE(p.y, 0.0f);
        EXPECT_LT(guide.points.back().y, 0.1f);
    }
}

// Ten frames of the many-guides groom with everything on; the positions and wetness after.
std::pair<std::vector<Vec3f>, std::vector<float>> everythingOn(std::size_t threads) {
    // The thread count outlives this call, so it is set back to 0 at the end, before other tests
    // run.
    setThreadCount(threads);
    SimSettings settings;
    settings.repulsion = 0.5f;
    settings.repulsionRadius = 0.05f;
    settings.volume = 0.5f;
    settings.volumeCellSize = 0.1f;
    settings.water = true;
    settings.rain = 0.3f;
    settings.windSpeed = 2.0f;
    SimInputs inputs = inputsOf(simtest::manyGuides(), plane(0.0f, 2.0f));
    inputs.water = plane(0.8f, 3.0f);
    GuideSolver solver;
    // The collider begins at 0.3, where the first pass of the loop puts it again, so the first
    // step sees it at rest. The last pass puts it at 0.3 + 0.05 * 9 = 0.75, still under the water
    // at 0.8.
    inputs.colliders = {plane(0.3f, 0.5f)};
    solver.start(settings, 24.0, 1, inputs);
    for (int frame = 0; frame < 10; ++frame) {
        // The collider rises through the guides, the same mesh moved every frame.
        inputs.colliders = {std::make_shared<ScalpMesh>(
            inputs.colliders[0]->withPoints(plane(0.3f + 0.05f * frame, 0.5f)->points()))};
        solver.step(inputs, 1, {});
    }
    setThreadCount(0);
    return {solver.impl().positions, solver.impl().wetness};
}

TEST(ConcurrentGuideSolverStep, EveryPhaseGivesTheSameBitsAtAnyThreadCount) {
    const auto one = everythingOn(1);
    const auto eight = everythingOn(8);
    // The sizes are asserted first because the bit comparison reads as many elements from the
    // second run as the first one has.
    ASSERT_EQ(one.first.size(), eight.first.size());
    ASSERT_EQ(one.second.size(), eight.second.size());
    EXPECT_TRUE(
        simtest::sameBits(one.first.data(), eight.first.data(), one.first.size() * sizeof(Vec3f)));
    EXPECT_TRUE(simtest::sameBits(one.second.data(), eight.second.data(),
                                  one.second.size() * sizeof(float)));
    // Some wetness must be above zero, or the two runs could agree merely because the water did
    // nothing.
    EXPECT_GT(*std::max_element(one.second.begin(), one.second.end()), 0.0f);
}

// A clone taken mid-run steps to the same bits as the solver it came from, which its own steps
// leave as they were.
TEST(GuideSolverStep, ACloneStepsLikeItsOriginalAndApartFromIt) {
    SimSettings settings;
    settings.repulsion = 0.5f;
    settings.repulsionRadius = 0.05f;
    settings.water = true;
    settings.rain = 0.3f;
    SimInputs inputs = inputsOf(simtest::manyGuides(), plane(0.0f, 2.0f));
    inputs.water = plane(0.8f, 3.0f);
    GuideSolver solver;
    solver.start(settings, 24.0, 1, inputs);
    solver.step(inputs, 3, {});
    const std::unique_ptr<SimSolver> clone = solver.clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->frame(), 4);
    // The clone steps first and alone. If it shared its arrays with the original, the copy taken
    // here would no longer match.
    const std::vector<Vec3f> before = solver.impl().positions;
    clone->step(inputs, 2, {});
    EXPECT_EQ(solver.frame(), 4);
    EXPECT_TRUE(simtest::sameBits(before, solver.impl().positions));
    solver.step(inputs, 2, {});
    // clone() hands back the base type; the cast to a reference throws std::bad_cast if the clone
    // is not a GuideSolver.
    const GuideSolver& stepped = dynamic_cast<const GuideSolver&>(*clone);
    EXPECT_TRUE(simtest::sameBits(stepped.impl().positions, solver.impl().positions));
    EXPECT_TRUE(simtest::sameBits(stepped.impl().velocities, solver.impl().velocities));
    EXPECT_TRUE(simtest::sameBits(stepped.impl().wetness, solver.impl().wetness));
    EXPECT_FALSE(simtest::sameBits(stepped.impl().positions, before))
        << "the steps moved the guides";
}

} // namespace
} // namespace velloran
