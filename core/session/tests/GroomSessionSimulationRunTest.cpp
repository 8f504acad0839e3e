/*
 * Checks what a simulation run computes, caches, reports and restores. Frames start at 1 and frame
 * n lies at n / 24 seconds; a run fills the cache up to its end frame, and a later evaluation
 * shows frames from that cache. A time hook may replace the session's inputs for each frame, and
 * the session must hold its former inputs again when the run ends, is cancelled or throws. The
 * test solver logs its calls in a list shared by the tests, which is cleared where just the calls
 * of a later phase matter.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/tests/TestSimSolver.h"
#include "strands/ScalpHistory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velloran {
namespace {

using sessiontest::groomOf;
using sessiontest::simulationChain;
using test::SolverCall;
using test::TestSimSolver;

EvaluationRequest requestAt(double time) {
    EvaluationRequest request;
    request.time = time;
    return request;
}

class GroomSessionSimulationRun : public ::testing::Test {
protected:
    // Puts the test solver in place of the default guide solver for as long as the fixture lives,
    // that is, for one test.
    test::TestSimSolverScope solver;
};

TEST_F(GroomSessionSimulationRun, CachedFramesRunNothing) {
    GroomSession session(groomOf(simulationChain({"sim"})));
    ASSERT_EQ(session.simulate(10, nullptr).frames, 10);
    const SimulationResult again = session.simulate(10, nullptr);
    // Frames 1 to 10 are cached already, so the second run counts none and reports a time of
    // exactly 0.
    EXPECT_EQ(again.frames, 0);
    EXPECT_EQ(again.milliseconds, 0.0);
    EXPECT_FALSE(again.cancelled);
}

TEST_F(GroomSessionSimulationRun, UpstreamStepsFirstAndDownstreamReadsItsNewFrame) {
    GroomSession session(groomOf(simulationChain({"b", "a"})));
    // A scene's hook puts the session at each frame's time, so every frame steps at once.
    session.setTimeHook([](double) { return true; });
    const SimulationResult result = session.simulate(3, nullptr);
    EXPECT_EQ(result.frames, 3);
    EXPECT_TRUE(result.messages.empty());
    // b's input is g at rest; a's is b's frame of the same number.
    EXPECT_EQ(
        TestSimSolver::calls(),
        (std::vector<SolverCall>{
            {1, 0, 0.0f}, {1, 0, 0.0f}, {2, 1, 0.0f}, {2, 1, 0.1f}, {3, 1, 0.0f}, {3, 1, 0.2f}}));
}

TEST_F(GroomSessionSimulationRun, ChangedInputsWithoutATimeHookWaitForTheEndFrame) {
    GroomSession session(groomOf(simulationChain({"sim"}, 2, "cached")));
    session.simulate(1, nullptr);
    const uint64_t before = session.simulations().at("sim")->lastStepKey;
    // A new scalp changes the key; the evaluation elsewhere in time checks without clearing.
    session.setScalp(sessiontest::squareScalp(3.0f));
    session.evaluateFrame(requestAt(100.0));
    TestSimSolver::calls().clear();
    const SimulationResult result = session.simulate(4, nullptr);
    EXPECT_EQ(result.frames, 3);
    // Frames 2 to 4 count as run, but the solver is called once, for frame 4, and covers three
    // frames in that step.
    EXPECT_EQ(TestSimSolver::calls(), (std::vector<SolverCall>{{4, 3, 0.0f}}));
    const SessionSimulation& record = *session.simulations().at("sim");
    // Frames filled this way carry the input key 0, unlike the record's last step key, which moves
    // on to the new inputs.
    for (int32_t frame : {2, 3, 4})
        EXPECT_EQ(record.cache.frameInputKey(frame), 0u) << frame;
    EXPECT_NE(record.lastStepKey, before);
}

TEST_F(GroomSessionSimulationRun, CancelledAtTheFirstFrame) {
    GroomData groom = groomOf(simulationChain({"sim"}));
    groom.scalp = sessiontest::squareScalp(0.0f);
    GroomSession session(std::move(groom));
    // Kept to compare identity: after the run the session must hold this very scalp, not an equal
    // one or the hook's last.
    const auto scalp = session.groom().scalp;
    session.setTimeHook([&](double time) {
        session.setScalp(sessiontest::squareScalp(static_cast<float>(time) + 1.0f));
        return true;
    });
    int calls = 0;
    // The callback runs after a frame is finished. Returning false stops the run there, so the
    // finished frame stays cached and is counted.
    const SimulationResult result = session.simulate(5, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(done, 1);
        EXPECT_EQ(total, 5);
        return false;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.frames, 1);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(session.simulations().at("sim")->cache.frameCount(), 1u);
    EXPECT_EQ(session.groom().scalp, scalp);
}

// Two guides simulated to frame 2, then three: the next run restarts from the start frame.
void expectARestartOnChangedGuides() {
    GroomSession session(groomOf(simulationChain({"sim"}, 2, "cached")));
    EXPECT_EQ(session.simulate(2, nullptr).frames, 2);
    ASSERT_NE(session.simulationFrames("sim", 2), nullptr);
    // The text asks for three guides where the cached frames hold two, so those frames cannot be
    // continued.
    session.setGraphText(simulationChain({"sim"}, 3, "cached"));
    session.evaluateFrame(requestAt(100.0));
    const SimulationResult result = session.simulate(4, nullptr);
    EXPECT_EQ(result.messages,
              (std::vector<std::string>{
                  "Simulate 'sim': its guides changed (another count, other IDs or points per "
                  "guide); it starts again from frame 1"}));
    // The run that finds the change reports it and leaves the cache empty; the next run is the one
    // that simulates from frame 1 with three guides.
    EXPECT_EQ(session.simulations().at("sim")->cache.frameCount(), 0u);
    EXPECT_EQ(session.simulate(2, nullptr).frames, 2);
    EXPECT_EQ(session.simulationFrames("sim", 2)->guides.size(), 3u);
}

TEST_F(GroomSessionSimulationRun, ChangedGuidesRestartTheSimulation) {
    expectARestartOnChangedGuides();
}

// The same with the guide solver every cache gets by default.
TEST(GroomSessionSimulationRunGuideSolver, ChangedGuidesRestartTheSimulation) {
    expectARestartOnChangedGuides();
}

TEST_F(GroomSessionSimulationRun, AThrowingTimeHookLeavesTheInputsOfNow) {
    GroomData groom = groomOf(simulationChain({"sim"}));
    groom.scalp = sessiontest::squareScalp(0.0f);
    groom.cacheGuides = std::make_shared<GuideSet>();
    groom.cacheGuides->addGuide(7, {{0, 0, 0}, {0, 0, 1}});
    GroomSession session(std::move(groom));
    const auto history = std::make_shared<const ScalpHistory>();
    session.setScalpHistory(history);
    const auto scalp = session.groom().scalp;
    const auto cacheGuides = session.groom().cacheGuides;
    session.setTimeHook([&](double time) {
        session.setScalp(sessiontest::squareScalp(static_cast<float>(time)));
        session.setCacheGuides(std::make_shared<GuideSet>());
        session.setScalpHistory(nullptr);
        // Frames 1 and 2 pass and frame 3, at 3 / 24, throws. All three inputs have been replaced
        // by then, so each has to be put back, while the two finished frames stay cached.
        if (time > 2.5 / 24.0)
            throw std::runtime_error("no scalp at this time");
        return true;
    });
    EXPECT_THROW(session.simulate(5, nullptr), std::runtime_error);
    EXPECT_EQ(session.groom().scalp, scalp);
    EXPECT_EQ(session.groom().cacheGuides, cacheGuides);
    EXPECT_EQ(session.groom().scalpHistory, history);
    EXPECT_EQ(session.simulations().at("sim")->cache.frameCount(), 2u);
}

TEST_F(GroomSessionSimulationRun, LiveEvaluationRunsTheMissingFrameAndBlends) {
    GroomSession session(groomOf(simulationChain({"sim"})));
    session.simulate(5, nullptr);
    TestSimSolver::calls().clear();
    // Halfway between frame 5, which is cached, and frame 6, which is not: the live mode runs
    // frame 6 during the evaluation.
    session.evaluateFrame(requestAt(5.5 / 24.0));
    EXPECT_EQ(TestSimSolver::calls(), (std::vector<SolverCall>{{6, 1, 0.0f}}));
    const SessionSimulation& record = *session.simulations().at("sim");
    ASSERT_NE(record.shownGuides, nullptr);
    // Frame 5 stands at 0.4 and frame 6 at 0.5, so the middle is 0.45.
    EXPECT_NEAR(record.shownGuides->guides[0].points[1].y, 0.45f, 1e-6f);

    // While a stroke is active no simulated guides are shown, although both frames are cached.
    session.setStrokeActive(true);
    session.evaluateFrame(requestAt(5.5 / 24.0));
    EXPECT_EQ(record.shownGuides, nullptr);
}

TEST_F(GroomSessionSimulationRun, CachedModeShowsTheCachedFrameAlone) {
    GroomSession session(groomOf(simulationChain({"sim"}, 2, "cached")));
    session.simulate(5, nullptr);
    TestSimSolver::calls().clear();
    session.evaluateFrame(requestAt(5.5 / 24.0));
    EXPECT_TRUE(TestSimSolver::calls().empty());
    const SessionSimulation& record = *session.simulations().at("sim");
    // The time 5.5 / 24 falls back to frame 5, and the cached object itself is shown: no blend and
    // no solver call.
    EXPECT_EQ(record.shownGuides, session.simulationFrames("sim", 5));
}

TEST_F(GroomSessionSimulationRun, AFailingTargetEndsThePreparation) {
    GroomSession session(groomOf(simulationChain({"x", "a", "b"}, 2, "live", {{"fail", true}})));
    const EvaluationResult& result = session.evaluateFrame(requestAt(1.0 / 24.0));
    bool reported = false;
    // The messages are searched instead of read by position, since the order and number of
    // messages are not what is tested.
    for (const SessionMessage& message : result.messages)
        reported = reported || (message.text.rfind("simulation: ", 0) == 0 &&
                                message.text.find("simulate failed") != std::string::npos);
    EXPECT_TRUE(reported);
    // Targets are prepared upstream first, so "x" has its guides by the time the failure ends the
    // preparation; "a" and "b" are left without.
    EXPECT_NE(session.simulations().at("x")->shownGuides, nullptr);
    EXPECT_EQ(session.simulations().at("a")->shownGuides, nullptr);
    EXPECT_EQ(session.simulations().at("b")->shownGuides, nullptr);
}

} // namespace
} // namespace velloran
