/*
 * Runs detached evaluations of a session's graph on an EvaluationThread and gives them back to the
 * session. A job is detached from the session, started on the thread, fetched with takeResult and
 * then offered to adoptEvaluation, which accepts a finished job and refuses a cancelled one. The
 * graph's nodeEvaluations counter is the evidence of whether a node really ran.
 */
#include "session/DetachedEvaluation.h"

#include "SessionTestOperators.h"
#include "session/EvaluationThread.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ConcurrentDetachedEvaluation, AnEvaluationRunOnTheThreadIsAdoptedAndServesTheNextFrame) {
    GroomSession session(sessiontest::groomOf(sessiontest::chainText()));
    EvaluationThread thread;
    const auto first = session.detachEvaluation({});
    ASSERT_NE(first, nullptr);
    thread.start(first);
    // Passing the thread's current job detaches this one as its follower, so it may be started
    // while the first is still in hand.
    const auto follower = session.detachEvaluation({}, thread.currentJob());
    ASSERT_NE(follower, nullptr);
    thread.start(follower);

    const auto taken = thread.takeResult();
    ASSERT_EQ(taken, follower) << "only the last job is handed out";
    EXPECT_TRUE(taken->done.load(std::memory_order_acquire));
    EXPECT_EQ(taken->error, nullptr);
    EXPECT_GE(taken->elapsedMs, 0.0);
    ASSERT_TRUE(session.adoptEvaluation(*taken));

    // Read after the adoption, because liveGraph() then counts the job's own work; an unchanged
    // count shows the frame came from held results.
    const uint64_t evaluations = session.liveGraph()->graph.nodeEvaluations;
    const auto& result = session.evaluateFrame({});
    ASSERT_NE(result.strands, nullptr);
    EXPECT_EQ(result.strands->strandCount(), 2u);
    EXPECT_EQ(session.liveGraph()->graph.nodeEvaluations, evaluations) << "no node ran";
}

TEST(ConcurrentDetachedEvaluation, ACancelledEvaluationStopsBeforeItsNextNodeAndIsNotAdopted) {
    GroomSession session(sessiontest::groomOf(sessiontest::chainText()));
    const auto job = session.detachEvaluation({});
    ASSERT_NE(job, nullptr);
    // Set before the start, so the outcome doesn't depend on how quickly the thread reaches the
    // first node.
    job->cancelled.store(true);
    EvaluationThread thread;
    thread.start(job);
    const auto taken = thread.takeResult();
    ASSERT_EQ(taken, job);
    ASSERT_NE(taken->error, nullptr);
    try {
        std::rethrow_exception(taken->error);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "evaluation cancelled");
    }
    EXPECT_EQ(taken->graph->graph.nodeEvaluations, 0u) << "no node ran";
    EXPECT_FALSE(session.adoptEvaluation(*taken));
}

} // namespace
} // namespace velloran
