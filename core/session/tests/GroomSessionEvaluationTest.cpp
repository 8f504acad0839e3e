/*
 * Exercises evaluateFrame, the synchronous path that turns a graph text and a request into the
 * result the session keeps. Many tests evaluate once, change the text or the request, evaluate
 * again and compare serials, revisions and strand pointers to tell a kept result from a new one. A
 * failing frame has to leave the last good strands in place while its message goes to the
 * warnings, the errors and lastError. evaluateFrame returns a reference to the session's result,
 * so values needed for a later comparison are copied out before the next call.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "guides/GuideHierarchy.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::graphText;
using sessiontest::groomOf;
using sessiontest::hasError;

// Counts exact matches, so a test can demand that a message comes once and not merely that it is
// present. The cast turns std::count's signed result into the unsigned type of the expected
// values.
std::size_t count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

TEST(GroomSessionEvaluation, TheUnchangedGraphKeepsSerialAndRevisions) {
    GroomSession session(groomOf(chainText()));
    const EvaluationResult& first = session.evaluateFrame({});
    ASSERT_NE(first.strands, nullptr);
    EXPECT_EQ(first.strands->strandCount(), 2u);
    // Copied out because first and second may refer to the same result inside the session, in
    // which case comparing the references would prove nothing.
    const uint64_t serial = first.serial;
    const uint64_t strandsRevision = first.strandsRevision;
    const uint64_t revision = first.revision;
    EXPECT_NE(serial, 0u);

    const EvaluationResult& second = session.evaluateFrame({});
    EXPECT_EQ(second.serial, serial);
    // baseSerial is the serial that the change list starts from. An unchanged frame is based on
    // itself, and the edited frame below is based on the one before it.
    EXPECT_EQ(second.baseSerial, serial);
    EXPECT_EQ(second.strandsRevision, strandsRevision);
    EXPECT_EQ(second.revision, revision);
    ASSERT_NE(second.changes, nullptr);
    EXPECT_TRUE(second.changes->nothingChanged());

    // An offset of 1 moves the strands, so both revisions step by exactly one. The serial is only
    // required to grow.
    session.setGraphText(chainText("{}", 1.0));
    const EvaluationResult& third = session.evaluateFrame({});
    EXPECT_GT(third.serial, serial);
    EXPECT_EQ(third.baseSerial, serial);
    EXPECT_EQ(third.strandsRevision, strandsRevision + 1);
    EXPECT_EQ(third.revision, revision + 1);
}

TEST(GroomSessionEvaluation, AFailingGraphKeepsTheLastGoodStrandsAndGivesItsMessage) {
    struct Case {
        const char* fail;
        const char* message;
    };
    // The first kind passes its own message through; the second ends in the general text. In both
    // cases the message must appear once among the warnings.
    for (const Case& c : {Case{"std", "strands failed"}, Case{"other", "evaluation failed"}}) {
        const std::string failing = chainText(std::string(R"({"fail":")") + c.fail + "\"}");
        GroomSession session(groomOf(chainText()));
        const EvaluationResult& first = session.evaluateFrame({});
        // Holding the pointer keeps the good strands alive, so the later comparisons are about
        // identity and not about equal contents.
        const auto strands = first.strands;
        const uint64_t serial = first.serial;
        const uint64_t strandsRevision = first.strandsRevision;
        ASSERT_NE(strands, nullptr);

        session.setGraphText(failing);
        const EvaluationResult& failed = session.evaluateFrame({});
        EXPECT_EQ(failed.strands, strands) << c.fail;
        EXPECT_EQ(failed.serial, serial);
        EXPECT_EQ(failed.strandsRevision, strandsRevision) << "nothing to draw again";
        EXPECT_EQ(count(failed.warnings, c.message), 1u) << c.fail;
        EXPECT_TRUE(hasError(failed, c.message)) << c.fail;
        EXPECT_NE(session.lastError(), nullptr);
        EXPECT_EQ(session.lastErrorText(), c.message);
        // evaluateAt throws where evaluateFrame falls back to the old strands. A caller that
        // writes strands out must not be given outdated ones without noticing.
        EXPECT_ANY_THROW(session.evaluateAt(1.0f, 0.0, false)) << "an export refuses";
        EXPECT_EQ(session.lastResult().strands, strands) << "still the last good strands";

        session.setGraphText(chainText("{}", 1.0));
        const EvaluationResult& good = session.evaluateFrame({});
        ASSERT_NE(good.strands, nullptr);
        EXPECT_NE(good.strands, strands);
        EXPECT_GT(good.serial, serial);
        // A base of 0 stands for no earlier result, so the strands have to be taken whole. The
        // strands revision still rises by just one, because the failed frame did not raise it.
        EXPECT_EQ(good.baseSerial, 0u) << "no change list across the failure";
        EXPECT_EQ(good.strandsRevision, strandsRevision + 1);
        EXPECT_EQ(session.lastError(), nullptr);
        EXPECT_EQ(session.lastErrorText(), "");
        EXPECT_TRUE(good.warnings.empty());

        // Without an earlier good frame there is nothing to keep, so strands stay null and the
        // serial stays 0, a value that a good frame does not get.
        GroomSession fresh(groomOf(failing));
        EXPECT_EQ(fresh.evaluateFrame({}).strands, nullptr) << "no good result yet";
        EXPECT_EQ(fresh.lastResult().serial, 0u);
    }
}

// A viewed node that fails leaves the result on the node it showed last.
TEST(GroomSessionEvaluation, AFailingViewedNodeKeepsTheNodeShownBefore) {
    // Both versions have the same node a and differ in b's parameters, so the failure comes from b
    // while the strands of a remain valid.
    const auto graph = [](const char* offsetParams) {
        return graphText(std::string(R"([{"name":"a","type":"SessionTestStrands","params":{}},)") +
                             R"({"name":"b","type":"SessionTestOffset","params":)" + offsetParams +
                             "}]",
                         R"([{"from":"a","to":"b","input":"strands"}])", "b");
    };
    GroomSession session(groomOf(graph(R"({"dx":1})")));
    EvaluationRequest viewA;
    viewA.viewNode = "a";
    const auto shown = session.evaluateFrame(viewA).strands;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(session.lastResult().nodeName, "a");

    session.setGraphText(graph(R"({"dx":1,"fail":"std"})"));
    EvaluationRequest viewB;
    viewB.viewNode = "b";
    const EvaluationResult& failed = session.evaluateFrame(viewB);
    // nodeName has to stay with the strands it describes. With b here, the name and the strands on
    // show would disagree.
    EXPECT_EQ(failed.nodeName, "a");
    EXPECT_EQ(failed.strands, shown);
    EXPECT_TRUE(hasError(failed, "strands failed"));
}

// A request whose stop flag is set ends at its first node; the same request unstopped then
// evaluates as on a fresh session.
TEST(GroomSessionEvaluation, ARequestStoppedFromOutsideEndsWithItsMessageAndLeavesNoTrace) {
    GroomSession fresh(groomOf(chainText()));
    const EvaluationResult& expected = fresh.evaluateFrame({});
    ASSERT_NE(expected.strands, nullptr);

    GroomSession session(groomOf(chainText()));
    // The flag is set before the frame starts, so no node runs and the count stays 0. The request
    // holds a pointer to it, so the flag has to outlive the evaluation.
    const std::atomic<bool> stop{true};
    EvaluationRequest stopped;
    stopped.cancelled = &stop;
    const EvaluationResult& cancelled = session.evaluateFrame(stopped);
    EXPECT_EQ(cancelled.strands, nullptr);
    EXPECT_TRUE(hasError(cancelled, "evaluation cancelled"));
    EXPECT_EQ(session.nodeEvaluations(), 0u);

    // The same session evaluates normally without the flag. The cancellation must not have been
    // stored as the outcome of a node, or it would come back here.
    const EvaluationResult& good = session.evaluateFrame({});
    ASSERT_NE(good.strands, nullptr);
    EXPECT_EQ(good.strands->points.get(), expected.strands->points.get());
    EXPECT_EQ(session.lastError(), nullptr);
}

TEST(GroomSessionEvaluation, AWarmNodeKeepsThePreviousStrandsAndReportsAnyFailure) {
    for (const char* fail : {"std", "other"}) {
        GroomSession session(groomOf(chainText()));
        const auto strands = session.evaluateFrame({}).strands;
        const uint64_t serial = session.lastResult().serial;
        session.setGraphText(chainText(std::string(R"({"fail":")") + fail + "\"}"));
        // A warm request evaluates the named node without putting its strands on show, so strands
        // and serial stay those of the frame before. A failure on the way is reported as in an
        // ordinary frame.
        EvaluationRequest warm;
        warm.warmNode = "b";
        const EvaluationResult& result = session.evaluateFrame(warm);
        EXPECT_EQ(result.strands, strands) << fail;
        EXPECT_EQ(result.serial, serial);
        const char* message = std::string(fail) == "std" ? "strands failed" : "evaluation failed";
        EXPECT_EQ(count(result.warnings, message), 1u) << fail;
        EXPECT_TRUE(hasError(result, message));
        EXPECT_NE(session.lastError(), nullptr);
    }

    // This session has no earlier result, so strands that are not null prove that the unknown name
    // led to a normal evaluation.
    GroomSession session(groomOf(chainText()));
    EvaluationRequest unknown;
    unknown.warmNode = "nope";
    EXPECT_NE(session.evaluateFrame(unknown).strands, nullptr) << "evaluated normally";
}

TEST(GroomSessionEvaluation, AViewedNodeMustOutputStrands) {
    const std::string text =
        graphText(R"([{"name":"a","type":"SessionTestStrands","params":{"count":3}},
                      {"name":"b","type":"SessionTestOffset"},
                      {"name":"f","type":"SessionTestField"}])",
                  R"([{"from":"a","to":"b","input":"strands"}])", "b");
    GroomSession session(groomOf(text));
    EvaluationRequest request;
    request.viewNode = "f";
    const EvaluationResult& field = session.evaluateFrame(request);
    EXPECT_TRUE(field.nodeName.empty());
    ASSERT_NE(field.strands, nullptr);
    const auto output = field.strands;

    request.viewNode = "a";
    // Read while the graph's output is on show. Switching the view to a counts as a change of
    // strands and raises the revision by one, although the graph text is the same.
    const uint64_t revision = session.lastResult().strandsRevision;
    const EvaluationResult& viewed = session.evaluateFrame(request);
    EXPECT_EQ(viewed.nodeName, "a");
    EXPECT_FALSE(viewed.isScatter);
    EXPECT_NE(viewed.strands, output);
    EXPECT_EQ(viewed.strandsRevision, revision + 1);
}

TEST(GroomSessionEvaluation, BoundsSkippedWhileStrandsChangeAreComputedByTheNextRequest) {
    GroomSession session(groomOf(chainText()));
    EvaluationRequest request;
    session.evaluateFrame(request);
    EXPECT_FALSE(session.lastResult().hasBounds);

    request.wantBounds = true;
    const EvaluationResult& bounded = session.evaluateFrame(request);
    ASSERT_TRUE(bounded.hasBounds) << "stale bounds are computed with nothing changed";
    EXPECT_EQ(bounded.boundsMin.x, 0.0f);
    EXPECT_EQ(bounded.boundsMax.x, 1.0f);
    EXPECT_EQ(bounded.boundsMax.z, 1.0f);

    // The strands reach x = 1 without an offset, so an offset of 2 moves the maximum to 1 + 2 = 3.
    // The frame that does not ask for bounds leaves the old 1 in place, so bounds fit the strands
    // only after a frame that wanted them.
    session.setGraphText(chainText("{}", 2.0));
    request.wantBounds = false;
    session.evaluateFrame(request);
    EXPECT_EQ(session.lastResult().boundsMax.x, 1.0f) << "not computed";
    request.wantBounds = true;
    EXPECT_EQ(session.evaluateFrame(request).boundsMax.x, 3.0f);
}

TEST(GroomSessionEvaluation, NonFinitePointsAreReportedOnceAndLeftOutOfTheBounds) {
    GroomSession session(groomOf(chainText(R"({"nan":true})")));
    auto hierarchy = std::make_shared<GuideHierarchy>();
    const uint32_t group = hierarchy->addGroup("g", 0);
    // This guide gives the bounds a finite part. It lies at x = 5 and runs from z = 0 to z = 2, so
    // a minimum x of 5 and a maximum z of 2 show that the strands' points were left out.
    hierarchy->addGuide(group, {{5, 0, 0}, {5, 0, 2}}, {});
    session.setHierarchy(hierarchy);

    EvaluationRequest request;
    request.wantBounds = true;
    const EvaluationResult& result = session.evaluateFrame(request);
    const std::string message =
        "node 'a' makes the strands have points that are not numbers (NaN or infinite)";
    EXPECT_EQ(count(result.warnings, message), 1u);
    EXPECT_TRUE(hasError(result, message));
    ASSERT_TRUE(result.hasBounds);
    EXPECT_EQ(result.boundsMin.x, 5.0f) << "the guides alone";
    EXPECT_EQ(result.boundsMax.z, 2.0f);
    EXPECT_EQ(session.lastError(), nullptr) << "reported, not a failure";
}

TEST(GroomSessionEvaluation, SectionErrorsComeWithEveryEvaluation) {
    GroomSession session(groomOf(chainText()));
    // Both texts break off after the opening brace. The flow section is set first, yet the guide
    // warning comes first below, so the order follows the sections and not the calls.
    session.setFlowData("{");
    session.setGuideData("{");
    const EvaluationResult& result = session.evaluateFrame({});
    ASSERT_GE(result.warnings.size(), 2u);
    // rfind with position 0 tests for a prefix, which leaves the rest of the message open.
    EXPECT_EQ(result.warnings[0].rfind("guideData: ", 0), 0u) << "in front";
    EXPECT_EQ(result.warnings[1].rfind("flowData: flow: ", 0), 0u) << result.warnings[1];
    EXPECT_TRUE(hasError(result, result.warnings[0])) << "reported as an error once";
    EXPECT_FALSE(hasError(session.evaluateFrame({}), result.warnings[0]));
    EXPECT_EQ(session.lastResult().warnings.size(), 2u) << "but a warning every time";
}

TEST(GroomSessionEvaluation, CardsAreEvaluatedOnTheirOwnGraphOnlyWhenAsked) {
    GroomSession session(groomOf(chainText()));
    EvaluationRequest request;
    request.wantCards = true;
    const EvaluationResult& cards = session.evaluateFrame(request);
    ASSERT_NE(session.cardsGraph(), nullptr);
    ASSERT_NE(cards.cardStrands, nullptr);
    EXPECT_EQ(cards.cardStrands->strandCount(), 2u);
    // Withdrawing the wish drops the cards graph together with its strands, so a pointer from
    // cardsGraph must not be kept across frames.
    request.wantCards = false;
    const EvaluationResult& none = session.evaluateFrame(request);
    EXPECT_EQ(session.cardsGraph(), nullptr);
    EXPECT_EQ(none.cardStrands, nullptr);
}

TEST(GroomSessionEvaluation, StrandMeshOutputsAreCappedAndKeptWhileUnchanged) {
    // The source makes four strands and maxStrands limits the mesh node's output to one, hence the
    // expected count of 1.
    const std::string text = graphText(
        R"([{"name":"a","type":"SessionTestStrands","params":{"count":4}},
            {"name":"m","type":"StrandMesh","params":{"maxStrands":1,"density":0.5}},
            {"name":"b","type":"SessionTestOffset"}])",
        R"([{"from":"a","to":"m","input":"strands"},{"from":"m","to":"b","input":"strands"}])",
        "b");
    GroomSession session(groomOf(text));
    EvaluationRequest request;
    request.wantStrandMeshes = true;
    const EvaluationResult& first = session.evaluateFrame(request);
    ASSERT_EQ(first.strandMeshes.size(), 1u);
    EXPECT_EQ(first.strandMeshes[0].name, "m");
    ASSERT_NE(first.strandMeshes[0].strands, nullptr);
    EXPECT_EQ(first.strandMeshes[0].strands->strandCount(), 1u);
    // An unchanged frame must return the same strands pointer and revision, which shows that the
    // output was not built again. Emptying the list afterwards is a change and raises the revision
    // by one.
    const uint64_t revision = first.strandMeshesRevision;
    const auto strands = first.strandMeshes[0].strands;
    EXPECT_EQ(session.evaluateFrame(request).strandMeshes[0].strands, strands);
    EXPECT_EQ(session.lastResult().strandMeshesRevision, revision);

    request.wantStrandMeshes = false;
    EXPECT_TRUE(session.evaluateFrame(request).strandMeshes.empty());
    EXPECT_EQ(session.lastResult().strandMeshesRevision, revision + 1);
}

TEST(GroomSessionEvaluation, NodeValuesAndFullDensityStrands) {
    GroomSession session(groomOf(chainText("{}", 1.0)));
    // Node a is read ahead of the offset, so its first point lies at x = 0, while the graph's
    // output has passed b and lies at 0 + 1 = 1. An unknown node throws here, whereas a frame
    // request with an unknown warm node is evaluated normally.
    const auto strands = sharedInput<StrandSet>(session.evaluateNodeValue("a", 1.0f, 0.0));
    ASSERT_NE(strands, nullptr);
    EXPECT_EQ(strands->strandPoints(0)->x, 0.0f);
    EXPECT_THROW(session.evaluateNodeValue("nope", 1.0f, 0.0), std::exception);
    const auto full = session.evaluateStrandsAt(0.0);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->strandPoints(0)->x, 1.0f);
}

// Null before any frame, then the frame's own strands for matching settings. Changing either
// argument alone gives null again, so a caller has to be ready to evaluate for itself.
TEST(GroomSessionEvaluation, TheLastStrandsAreReusableOnlyForTheSameSettings) {
    GroomSession session(groomOf(chainText()));
    EXPECT_EQ(session.reusableStrands(1.0f, 0.0), nullptr);
    const auto strands = session.evaluateFrame({}).strands;
    EXPECT_EQ(session.reusableStrands(1.0f, 0.0), strands);
    EXPECT_EQ(session.reusableStrands(0.5f, 0.0), nullptr);
    EXPECT_EQ(session.reusableStrands(1.0f, 1.0), nullptr);
}

TEST(GroomSessionEvaluation, TheHairLookComesFromTheLiveGraph) {
    // No frame is evaluated here: the look is read from the graph as it stands. The chain has no
    // node that supplies one, so node is empty, specular is 0.3 and the list of colour nodes is
    // empty.
    GroomSession session(groomOf(chainText()));
    const HairLook look = session.hairLook();
    EXPECT_FLOAT_EQ(look.specular, 0.3f);
    EXPECT_TRUE(look.node.empty());
    EXPECT_NE(session.hairLookJson().find("\"colorNodes\":[]"), std::string::npos);
}

} // namespace
} // namespace velloran
