/*
 * Checks which simulated frames a session lets a detached evaluation compute, and what happens to
 * the simulation cache afterwards. A job can show stored frames, or take one step past them with a
 * cache of its own; the session's cache gains that step on adoption. Anything longer makes
 * detachEvaluation return null and stays with the session's thread. Jobs whose inputs changed fail
 * with an error and are refused. The test solver logs its calls in one shared list, which the
 * tests clear before counting steps.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "graph/PortValue.h"
#include "guides/GuideSet.h"
#include "guides/tests/hierarchyFixtures.h"
#include "session/DetachedEvaluation.h"
#include "simulation/tests/TestSimSolver.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using sessiontest::groomOf;
using sessiontest::simulationChain;
using test::SolverCall;
using test::TestSimSolver;
using test::UncopiedTestSimSolver;
using testkit::sameBits;

// Frames run at 24 a second: frame 3 is 0.125 seconds, and 3.5 lies between two simulated frames.
EvaluationRequest atFrame(double frame) {
    EvaluationRequest request;
    request.time = frame / 24.0;
    return request;
}

// Every guide's points, one after another.
std::vector<Vec3f> pointsOf(const std::shared_ptr<const GuideSet>& guides) {
    std::vector<Vec3f> points;
    // Null guides give an empty list. Two empty lists would compare as equal, so callers assert
    // that a list is not empty before they compare it.
    if (guides)
        for (const Guide& guide : guides->guides)
            points.insert(points.end(), guide.points.begin(), guide.points.end());
    return points;
}

// What the job's graph evaluated for the node (its output when unnamed); read before the
// adoption, which hands the graph back.
std::vector<Vec3f> evaluatedBy(DetachedEvaluation& job, const std::string& node = {}) {
    GraphDocument& graph = *job.graph;
    const uint32_t id = node.empty() ? graph.output : graph.nodeId(node);
    // Evaluates with the job's own context, so the node is seen at the time the job was detached
    // for. The tests ask for "g" to get the guides before simulation.
    return pointsOf(sharedInput<GuideSet>(graph.graph.evaluate(id, job.context)));
}

// The guides this thread's own evaluation shows at the frame, on a twin simulated as far. Its
// solver's calls go to the shared log.
std::vector<Vec3f> shownHere(const std::string& graph, int32_t simulatedTo, double frame) {
    // A separate session keeps the reference result from filling the cache of the session under
    // test.
    GroomSession twin(groomOf(graph));
    twin.simulate(simulatedTo, nullptr);
    twin.evaluateFrame(atFrame(frame));
    return pointsOf(twin.simulations().at("sim")->shownGuides);
}

// The solver scope is a member, so it is in place before a test body creates its first session and
// goes away after the body ends.
class GroomSessionDetachedSimulation : public ::testing::Test {
protected:
    test::TestSimSolverScope solver;
};

TEST_F(GroomSessionDetachedSimulation, AStoredFrameEvaluatesAwayAsItWouldHere) {
    const std::string graph = simulationChain({"sim"});
    for (const double frame : {3.0, 3.5, 5.0}) {
        SCOPED_TRACE(frame);
        const std::vector<Vec3f> expected = shownHere(graph, 5, frame);
        GroomSession session(groomOf(graph));
        session.simulate(5, nullptr);
        // shownHere and simulate have both logged solver calls by now; without the clear the check
        // for an empty log below would fail.
        TestSimSolver::calls().clear();
        const auto job = session.detachEvaluation(atFrame(frame));
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->simulations.size(), 1u);
        // A job gets a cache of its own when it has a step to take. Frames 3, 3.5 and 5 all lie
        // within the five stored ones, so here it is null.
        EXPECT_EQ(job->simulations[0].cache, nullptr) << "nothing to step";
        job->runChained();
        ASSERT_EQ(job->error, nullptr);
        const std::vector<Vec3f> evaluated = evaluatedBy(*job);
        ASSERT_FALSE(evaluated.empty());
        EXPECT_TRUE(sameBits(evaluated, expected));
        // Guards the comparison above: if the simulation moved nothing, the match would prove
        // nothing.
        EXPECT_FALSE(sameBits(evaluated, evaluatedBy(*job, "g"))) << "the simulated guides";
        ASSERT_TRUE(session.adoptEvaluation(*job));
        // Counted after the adoption, so that the frame evaluated next is the only thing that
        // could raise it.
        const uint64_t runs = session.nodeEvaluations();
        session.evaluateFrame(atFrame(frame));
        EXPECT_EQ(session.nodeEvaluations(), runs) << "the adopted graph holds the frame";
        EXPECT_TRUE(TestSimSolver::calls().empty());
        EXPECT_EQ(session.simulations().at("sim")->cache.frameCount(), 5u);
    }
}

TEST_F(GroomSessionDetachedSimulation, TheFrameAfterTheStoredOnesStepsOnTheEvaluationsThread) {
    const std::string graph = simulationChain({"sim"});
    // Frame 1 starts the simulation; frame 4 steps on from the three stored.
    for (const int32_t stored : {0, 3}) {
        SCOPED_TRACE(stored);
        const double frame = stored + 1;
        // The twin simulates up to and including the frame, so the expected points come from a
        // step taken on this thread.
        const std::vector<Vec3f> expected = shownHere(graph, int32_t(frame), frame);
        GroomSession session(groomOf(graph));
        session.simulate(stored, nullptr);
        TestSimSolver::calls().clear();
        const auto job = session.detachEvaluation(atFrame(frame));
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->simulations.size(), 1u);
        ASSERT_NE(job->simulations[0].cache, nullptr);
        // The same record is read before and after the adoption, which must add to its cache in
        // place.
        const SessionSimulation& record = *session.simulations().at("sim");
        EXPECT_TRUE(TestSimSolver::calls().empty()) << "nothing steps on this thread";

        job->runChained();
        ASSERT_EQ(job->error, nullptr);
        // One call in either case: {1, 0, 0} when nothing was stored and {4, 1, 0} when going on
        // from frame 3.
        EXPECT_EQ(TestSimSolver::calls(),
                  (std::vector<SolverCall>{{int32_t(frame), stored == 0 ? 0 : 1, 0.0f}}));
        EXPECT_EQ(record.cache.frameCount(), std::size_t(stored)) << "the step stays the job's";
        const std::vector<Vec3f> evaluated = evaluatedBy(*job);
        ASSERT_FALSE(evaluated.empty());
        EXPECT_TRUE(sameBits(evaluated, expected));
        // The start frame is the guides at rest; a step moves them.
        EXPECT_EQ(sameBits(evaluated, evaluatedBy(*job, "g")), stored == 0);

        ASSERT_TRUE(session.adoptEvaluation(*job));
        // Adoption is what moves the step into the session: the count goes from 0 to 1, or from 3
        // to 4.
        EXPECT_EQ(record.cache.frameCount(), std::size_t(stored) + 1);
        const uint64_t runs = session.nodeEvaluations();
        session.evaluateFrame(atFrame(frame));
        EXPECT_EQ(session.nodeEvaluations(), runs);
        EXPECT_EQ(TestSimSolver::calls().size(), 1u) << "the adopted frame is not simulated again";
        EXPECT_TRUE(sameBits(pointsOf(record.shownGuides), evaluated));
    }
}

TEST_F(GroomSessionDetachedSimulation, MoreThanOneStepIsLeftToThisThread) {
    struct Case {
        const char* what;
        std::string graph;
        int32_t stored;
        double frame;
        bool followsAJob;
    };
    // With three frames stored, frame 5 needs frames 4 and 5, and 3.5 needs a frame 4 that isn't
    // there. Frame 4 alone would be a single step, but here it either waits behind another job or
    // is needed by two simulations in a row.
    const Case cases[] = {
        {"two frames past the stored ones", simulationChain({"sim"}), 3, 5.0, false},
        {"between frames past the stored ones", simulationChain({"sim"}), 3, 3.5, false},
        {"a step behind another job", simulationChain({"sim"}), 3, 4.0, true},
        {"two simulations, one after the other", simulationChain({"a", "b"}), 3, 4.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroomSession session(groomOf(c.graph));
        session.simulate(c.stored, nullptr);
        TestSimSolver::calls().clear();
        std::shared_ptr<DetachedEvaluation> running;
        if (c.followsAJob) {
            // The job in front needs no step and is never run; that it exists is enough to make
            // the session keep frame 4.
            running = session.detachEvaluation(atFrame(c.stored));
            ASSERT_NE(running, nullptr);
        }
        EXPECT_EQ(session.detachEvaluation(atFrame(c.frame), running), nullptr);
        EXPECT_TRUE(TestSimSolver::calls().empty());
        // A refused request must leave no trace: no solver call and no frame added or cleared.
        for (const auto& [name, record] : session.simulations())
            EXPECT_EQ(record->cache.frameCount(), std::size_t(c.stored)) << name;
    }
}

TEST_F(GroomSessionDetachedSimulation, ASolverThatCannotBeCopiedStepsHere) {
    // Replaces the factory of the fixture before the session exists, so the session's simulation
    // uses the solver that can't be copied.
    setSimSolverFactory([] { return std::make_unique<UncopiedTestSimSolver>(); });
    GroomSession session(groomOf(simulationChain({"sim"})));
    session.simulate(3, nullptr);
    // The job would step on a copy of the solver, so without one the session has to take the step
    // itself.
    EXPECT_EQ(session.detachEvaluation(atFrame(4.0)), nullptr);
    EXPECT_NE(session.detachEvaluation(atFrame(3.0)), nullptr) << "a stored frame needs no copy";
}

TEST_F(GroomSessionDetachedSimulation, AFrameNotCachedOnRequestShowsTheGuidesUnsimulated) {
    const std::string graph = simulationChain({"sim"}, 2, "cached");
    GroomSession session(groomOf(graph));
    session.simulate(3, nullptr);
    // Frame 6 is three past the stored ones and would be refused in the tests above. With "cached"
    // no step is due, so the job is given out and passes the guides through.
    const auto job = session.detachEvaluation(atFrame(6.0));
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->simulations.size(), 1u);
    EXPECT_EQ(job->simulations[0].cache, nullptr);
    job->runChained();
    ASSERT_EQ(job->error, nullptr);
    const std::vector<Vec3f> evaluated = evaluatedBy(*job);
    ASSERT_FALSE(evaluated.empty());
    EXPECT_TRUE(sameBits(evaluated, evaluatedBy(*job, "g")));
    EXPECT_TRUE(shownHere(graph, 3, 6.0).empty()) << "nor does the session's own evaluation";
}

// The session stepped the same frame itself while the job ran: its own frame stays.
TEST_F(GroomSessionDetachedSimulation, AStepIsDroppedWhenTheSessionSimulatedMeanwhile) {
    GroomSession session(groomOf(simulationChain({"sim"})));
    session.simulate(3, nullptr);
    const auto job = session.detachEvaluation(atFrame(4.0));
    ASSERT_NE(job, nullptr);
    // Simulated between detaching and running the job, which gives the overlap a fixed order
    // without a second thread.
    session.simulate(4, nullptr);
    const SessionSimulation& record = *session.simulations().at("sim");
    // The frame count would be 4 whichever step were kept, so the stamp is what tells them apart.
    // It must not be 0, or equal stamps could mean that there is no frame.
    const uint64_t own = record.cache.frameStamp(4);
    ASSERT_NE(own, 0u);
    job->runChained();
    // Only the step is dropped; the rest of the evaluation is still adopted.
    EXPECT_TRUE(session.adoptEvaluation(*job));
    EXPECT_EQ(record.cache.frameStamp(4), own);
    EXPECT_EQ(record.cache.frameCount(), 4u);
}

// The stored frame 3 was simulated from two guides, the groom now has three. The job's check,
// on its own thread, finds it; the session then clears the frames, as its own check would, for
// the simulation to start again.
TEST_F(GroomSessionDetachedSimulation, ChangedInputsAreFoundOnTheJobsThread) {
    GroomSession session(groomOf(simulationChain({"sim"}, 2)));
    // Each frame simulated at its own time keeps the key of its inputs.
    session.setTimeHook([](double) { return true; });
    session.simulate(3, nullptr);
    const SessionSimulation& record = *session.simulations().at("sim");
    // A stored key is what the job compares its inputs with, so a frame without one would let the
    // change go unnoticed.
    ASSERT_NE(record.cache.frameInputKey(3), 0u);
    session.setGraphText(simulationChain({"sim"}, 3));
    const auto job = session.detachEvaluation(atFrame(3.0));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(record.cache.frameCount(), 3u) << "nothing evaluated or cleared on this thread";
    job->runChained();
    ASSERT_NE(job->error, nullptr);
    EXPECT_EQ(job->staleSimulation, "sim");
    EXPECT_FALSE(session.adoptEvaluation(*job));
    // A stale job may neither be adopted nor harvested. The one thing the session takes from it is
    // the name of the simulation to clear.
    EXPECT_FALSE(session.harvestEvaluation(*job));
    ASSERT_TRUE(session.dropStaleSimulation(*job));
    EXPECT_EQ(record.cache.frameCount(), 0u);
    EXPECT_EQ(session.detachEvaluation(atFrame(3.0)), nullptr) << "three steps to simulate";

    // Found by a job the session moved on from, the change is the next check's to find.
    session.simulate(3, nullptr);
    // The frames now come from three guides. The job is detached while the graph has two, so it
    // finds a mismatch, but by then the graph is back at three and the frames are right again.
    // Clearing them on the late job's word would lose good frames.
    session.setGraphText(simulationChain({"sim"}, 2));
    const auto late = session.detachEvaluation(atFrame(3.0));
    ASSERT_NE(late, nullptr);
    session.setGraphText(simulationChain({"sim"}, 3));
    late->runChained();
    EXPECT_EQ(late->staleSimulation, "sim");
    EXPECT_FALSE(session.dropStaleSimulation(*late));
    EXPECT_EQ(record.cache.frameCount(), 3u);
}

// The guides changed after the stored frames: the step cannot go on from them. The job fails
// and the session's own evaluation starts the simulation again and says so.
TEST_F(GroomSessionDetachedSimulation, AStepThatMustRestartFailsTheJobAndLeavesItHere) {
    // No time hook is set here, unlike in the test before, and the change is found by the step
    // itself instead of by a key.
    GroomSession session(groomOf(simulationChain({"sim"}, 2)));
    session.simulate(3, nullptr);
    session.setGraphText(simulationChain({"sim"}, 3));
    const auto job = session.detachEvaluation(atFrame(4.0));
    ASSERT_NE(job, nullptr);
    job->runChained();
    ASSERT_NE(job->error, nullptr);
    EXPECT_EQ(job->staleSimulation, "") << "the inputs' key is not what tells it";
    EXPECT_FALSE(session.adoptEvaluation(*job));
    EXPECT_FALSE(session.dropStaleSimulation(*job));
    // The failed job leaves the three frames where they are; the restart belongs to evaluateFrame
    // below.
    EXPECT_EQ(session.simulations().at("sim")->cache.frameCount(), 3u);
    const EvaluationResult& shown = session.evaluateFrame(atFrame(4.0));
    // Once true it stays true, so the notice may stand anywhere among the messages.
    bool restarted = false;
    for (const SessionMessage& message : shown.messages)
        restarted =
            restarted || message.text.find("starts again from frame 1") != std::string::npos;
    EXPECT_TRUE(restarted);
}

} // namespace
} // namespace velloran
