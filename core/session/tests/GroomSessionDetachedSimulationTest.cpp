#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "guides/GuideSet.h"
#include "session/DetachedEvaluation.h"
#include "simulation/tests/TestSimSolver.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velloran {
namespace {

using sessiontest::groomOf;
using test::SolverCall;
using test::TestSimSolver;

std::string simulated(const std::vector<std::string>& names, int count = 2,
                      const std::string& cacheMode = "live") {
    return sessiontest::simulationChain(names, count, cacheMode);
}

EvaluationRequest atFrame(double frame) {
    EvaluationRequest request;
    request.time = frame / 24.0;
    return request;
}

std::vector<Vec3f> pointsOf(const EvaluationResult& result) {
    return result.strands ? result.strands->points.get() : std::vector<Vec3f>{};
}

bool sameBits(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3f)) == 0;
}

// The strands this thread's own evaluation shows at the frame, on a twin simulated as far.
std::vector<Vec3f> shownHere(const std::string& graph, int32_t simulatedTo, double frame) {
    GroomSession twin(groomOf(graph));
    twin.simulate(simulatedTo, nullptr);
    return pointsOf(twin.evaluateFrame(atFrame(frame)));
}

// Runs the job as the evaluation thread would, adopts it and shows the frame here from the
// adopted graph.
const EvaluationResult& runAndShow(GroomSession& session, DetachedEvaluation& job,
                                   const EvaluationRequest& request) {
    job.runChained();
    EXPECT_EQ(job.error, nullptr);
    EXPECT_TRUE(session.adoptEvaluation(job));
    return session.evaluateFrame(request);
}

class GroomSessionDetachedSimulation : public ::testing::Test {
protected:
    test::TestSimSolverScope solver;
};

TEST_F(GroomSessionDetachedSimulation, AStoredFrameEvaluatesAwayAsItWouldHere) {
    const std::string graph = simulated({"sim"});
    for (const double frame : {3.0, 3.5, 5.0}) {
        SCOPED_TRACE(frame);
        GroomSession session(groomOf(graph));
        session.simulate(5, nullptr);
        TestSimSolver::calls().clear();
        const auto job = session.detachEvaluation(atFrame(frame));
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->simulations.size(), 1u);
        EXPECT_EQ(job->simulations[0].cache, nullptr) << "nothing to step";
        job->runChained();
        ASSERT_EQ(job->error, nullptr);
        ASSERT_TRUE(session.adoptEvaluation(*job));
        const uint64_t runs = session.nodeEvaluations();
        const EvaluationResult& shown = session.evaluateFrame(atFrame(frame));
        EXPECT_EQ(session.nodeEvaluations(), runs) << "the adopted graph holds the frame";
        EXPECT_TRUE(TestSimSolver::calls().empty());
        EXPECT_TRUE(sameBits(pointsOf(shown), shownHere(graph, 5, frame)));
        EXPECT_EQ(session.simulations().at("sim")->cache.frameCount(), 5u);
    }
}

TEST_F(GroomSessionDetachedSimulation, TheFrameAfterTheStoredOnesStepsOnTheEvaluationsThread) {
    const std::string graph = simulated({"sim"});
    // Frame 1 starts the simulation; frame 4 steps on from the three stored.
    for (const int32_t stored : {0, 3}) {
        SCOPED_TRACE(stored);
        const double frame = stored + 1;
        GroomSession session(groomOf(graph));
        session.simulate(stored, nullptr);
        TestSimSolver::calls().clear();
        const auto job = session.detachEvaluation(atFrame(frame));
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->simulations.size(), 1u);
        ASSERT_NE(job->simulations[0].cache, nullptr);
        const SessionSimulation& record = *session.simulations().at("sim");
        EXPECT_TRUE(TestSimSolver::calls().empty()) << "nothing steps on this thread";

        job->runChained();
        ASSERT_EQ(job->error, nullptr);
        EXPECT_EQ(TestSimSolver::calls(),
                  (std::vector<SolverCall>{{int32_t(frame), stored == 0 ? 0 : 1, 0.0f}}));
        EXPECT_EQ(record.cache.frameCount(), std::size_t(stored)) << "the step stays the job's";

        ASSERT_TRUE(session.adoptEvaluation(*job));
        EXPECT_EQ(record.cache.frameCount(), std::size_t(stored) + 1);
        const uint64_t runs = session.nodeEvaluations();
        const EvaluationResult& shown = session.evaluateFrame(atFrame(frame));
        EXPECT_EQ(session.nodeEvaluations(), runs);
        EXPECT_EQ(TestSimSolver::calls().size(), 1u) << "the adopted frame is not simulated again";
        EXPECT_TRUE(sameBits(pointsOf(shown), shownHere(graph, int32_t(frame), frame)));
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
    const Case cases[] = {
        {"two frames past the stored ones", simulated({"sim"}), 3, 5.0, false},
        {"between frames past the stored ones", simulated({"sim"}), 3, 3.5, false},
        {"a step behind another job", simulated({"sim"}), 3, 4.0, true},
        {"two simulations, one after the other", simulated({"a", "b"}), 3, 4.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroomSession session(groomOf(c.graph));
        session.simulate(c.stored, nullptr);
        TestSimSolver::calls().clear();
        std::shared_ptr<DetachedEvaluation> running;
        if (c.followsAJob) {
            running = session.detachEvaluation(atFrame(c.stored));
            ASSERT_NE(running, nullptr);
        }
        EXPECT_EQ(session.detachEvaluation(atFrame(c.frame), running), nullptr);
        EXPECT_TRUE(TestSimSolver::calls().empty());
        for (const auto& [name, record] : session.simulations())
            EXPECT_EQ(record->cache.frameCount(), std::size_t(c.stored)) << name;
    }
}

TEST_F(GroomSessionDetachedSimulation, ASolverThatCannotBeCopiedStepsHere) {
    struct Fixed : TestSimSolver {
        std::unique_ptr<SimSolver> clone() const override { return nullptr; }
    };
    setSimSolverFactory([] { return std::make_unique<Fixed>(); });
    GroomSession session(groomOf(simulated({"sim"})));
    session.simulate(3, nullptr);
    EXPECT_EQ(session.detachEvaluation(atFrame(4.0)), nullptr);
    EXPECT_NE(session.detachEvaluation(atFrame(3.0)), nullptr) << "a stored frame needs no copy";
}

TEST_F(GroomSessionDetachedSimulation, AFrameNotCachedOnRequestShowsTheGuidesUnsimulated) {
    const std::string graph = simulated({"sim"}, 2, "cached");
    GroomSession session(groomOf(graph));
    session.simulate(3, nullptr);
    const auto job = session.detachEvaluation(atFrame(6.0));
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->simulations.size(), 1u);
    EXPECT_EQ(job->simulations[0].cache, nullptr);
    EXPECT_TRUE(
        sameBits(pointsOf(runAndShow(session, *job, atFrame(6.0))), shownHere(graph, 3, 6.0)));
}

// The session stepped the same frame itself while the job ran: its own frame stays.
TEST_F(GroomSessionDetachedSimulation, AStepIsDroppedWhenTheSessionSimulatedMeanwhile) {
    GroomSession session(groomOf(simulated({"sim"})));
    session.simulate(3, nullptr);
    const auto job = session.detachEvaluation(atFrame(4.0));
    ASSERT_NE(job, nullptr);
    session.simulate(4, nullptr);
    const SessionSimulation& record = *session.simulations().at("sim");
    const uint64_t own = record.cache.frameStamp(4);
    ASSERT_NE(own, 0u);
    job->runChained();
    EXPECT_TRUE(session.adoptEvaluation(*job));
    EXPECT_EQ(record.cache.frameStamp(4), own);
    EXPECT_EQ(record.cache.frameCount(), 4u);
}

// The stored frame 3 was simulated from two guides, the groom now has three. The job's check,
// on its own thread, finds it; the session then clears the frames, as its own check would, for
// the simulation to start again.
TEST_F(GroomSessionDetachedSimulation, ChangedInputsAreFoundOnTheJobsThread) {
    GroomSession session(groomOf(simulated({"sim"}, 2)));
    // Each frame simulated at its own time keeps the key of its inputs.
    session.setTimeHook([](double) { return true; });
    session.simulate(3, nullptr);
    const SessionSimulation& record = *session.simulations().at("sim");
    ASSERT_NE(record.cache.frameInputKey(3), 0u);
    session.setGraphText(simulated({"sim"}, 3));
    const auto job = session.detachEvaluation(atFrame(3.0));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(record.cache.frameCount(), 3u) << "nothing evaluated or cleared on this thread";
    job->runChained();
    ASSERT_NE(job->error, nullptr);
    EXPECT_EQ(job->staleSimulation, "sim");
    EXPECT_FALSE(session.adoptEvaluation(*job));
    EXPECT_FALSE(session.harvestEvaluation(*job));
    ASSERT_TRUE(session.dropStaleSimulation(*job));
    EXPECT_EQ(record.cache.frameCount(), 0u);
    EXPECT_EQ(session.detachEvaluation(atFrame(3.0)), nullptr) << "three steps to simulate";

    // Found by a job the session moved on from, the change is the next check's to find.
    session.simulate(3, nullptr);
    session.setGraphText(simulated({"sim"}, 2));
    const auto late = session.detachEvaluation(atFrame(3.0));
    ASSERT_NE(late, nullptr);
    session.setGraphText(simulated({"sim"}, 3));
    late->runChained();
    EXPECT_EQ(late->staleSimulation, "sim");
    EXPECT_FALSE(session.dropStaleSimulation(*late));
    EXPECT_EQ(record.cache.frameCount(), 3u);
}

// The guides changed after the stored frames: the step cannot go on from them. The job fails
// and the session's own evaluation starts the simulation again and says so.
TEST_F(GroomSessionDetachedSimulation, AStepThatMustRestartFailsTheJobAndLeavesItHere) {
    GroomSession session(groomOf(simulated({"sim"}, 2)));
    session.simulate(3, nullptr);
    session.setGraphText(simulated({"sim"}, 3));
    const auto job = session.detachEvaluation(atFrame(4.0));
    ASSERT_NE(job, nullptr);
    job->runChained();
    ASSERT_NE(job->error, nullptr);
    EXPECT_EQ(job->staleSimulation, "") << "the inputs' key is not what tells it";
    EXPECT_FALSE(session.adoptEvaluation(*job));
    EXPECT_FALSE(session.dropStaleSimulation(*job));
    EXPECT_EQ(session.simulations().at("sim")->cache.frameCount(), 3u);
    const EvaluationResult& shown = session.evaluateFrame(atFrame(4.0));
    bool restarted = false;
    for (const SessionMessage& message : shown.messages)
        restarted =
            restarted || message.text.find("starts again from frame 1") != std::string::npos;
    EXPECT_TRUE(restarted);
}

} // namespace
} // namespace velloran
