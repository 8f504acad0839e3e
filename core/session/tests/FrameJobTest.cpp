/*
 * Evaluates a GroomSession through a FrameJob: start() takes the request and an optional callback,
 * and finish() waits and returns the result. The session must outlive the job, which works on it
 * directly.
 */
#include "session/FrameJob.h"

#include "SessionTestOperators.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

GroomData chainGroom(const std::string& params) {
    return sessiontest::groomOf(sessiontest::chainText(params));
}

TEST(ConcurrentFrameJob, EvaluatesTheSessionOnItsOwnThread) {
    GroomSession session(chainGroom(R"({"count":5})"));
    FrameJob job(session);
    int called = 0;
    EvaluationRequest request;
    request.wantBounds = true;
    // The callback writes a local through a reference, so finish() has to come before the local is
    // read or goes out of scope.
    job.start(request, [&](GroomSession&) { ++called; });
    const std::optional<EvaluationResult> result = job.finish();
    ASSERT_TRUE(result.has_value());
    ASSERT_NE(result->strands, nullptr);
    EXPECT_EQ(result->strands->strandCount(), 5u);
    EXPECT_TRUE(result->hasBounds);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(job.status(), FrameJob::idle);
    EXPECT_EQ(session.lastResult().serial, result->serial) << "the session holds the result";
}

TEST(ConcurrentFrameJob, AGraphFaultComesBackAsAResultNotAnError) {
    GroomSession session(chainGroom(R"({"fail":"other"})"));
    FrameJob job(session);
    job.start({});
    const std::optional<EvaluationResult> result = job.finish();
    ASSERT_TRUE(result.has_value());
    // A fault in the graph still fills the optional, so a caller has to test strands as well as
    // has_value().
    EXPECT_EQ(result->strands, nullptr);
    ASSERT_FALSE(result->warnings.empty());
    EXPECT_EQ(result->warnings.back(), "evaluation failed");
}

} // namespace
} // namespace velloran
