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
    const auto follower = session.detachEvaluation({}, thread.currentJob());
    ASSERT_NE(follower, nullptr);
    thread.start(follower);

    const auto taken = thread.takeResult();
    ASSERT_EQ(taken, follower) << "only the last job is handed out";
    EXPECT_TRUE(taken->done.load(std::memory_order_acquire));
    EXPECT_EQ(taken->error, nullptr);
    EXPECT_GE(taken->elapsedMs, 0.0);
    ASSERT_TRUE(session.adoptEvaluation(*taken));

    const uint64_t evaluations = session.liveGraph()->graph.nodeEvaluations;
    const auto& result = session.evaluateFrame({});
    ASSERT_NE(result.strands, nullptr);
    EXPECT_EQ(result.strands->strandCount(), 2u);
    EXPECT_EQ(session.liveGraph()->graph.nodeEvaluations, evaluations) << "no node ran";
}

} // namespace
} // namespace velloran
