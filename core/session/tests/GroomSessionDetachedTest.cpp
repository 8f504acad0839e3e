/*
 * Exercises evaluations that a GroomSession hands out as separate records: a record is detached,
 * run with runChained and then offered back through an adopt or harvest call that may refuse it.
 * Live records compete for the live graph, preview records for the preview graph, and chained
 * records borrow the preview graph for one dab. The tests vary what happens to the session between
 * detach and adoption, such as an edit, a synchronous frame or a dropped graph. Records can also
 * be linked, by following a predecessor or by naming the record they replaced, and node run counts
 * then show whether finished work was reused. The tests call runChained directly, so the order of
 * the calls stands in for the timing of a background job.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideHierarchy.h"
#include "session/DetachedEvaluation.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::groomOf;

// A stroke density of 0.5 makes the request eligible for preview and chained records; both are
// refused at the default stroke density of 1. The plain density keeps its default.
EvaluationRequest strokeRequest() {
    EvaluationRequest request;
    request.strokeDensity = 0.5f;
    return request;
}

// An exception_ptr cannot be read directly, so the message is fetched by rethrowing and catching.
// The pointer must not be null, and an exception that does not derive from std::exception passes
// on to the caller.
std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A session that holds a preview graph and an edited hierarchy: what a running dab needs.
void startDabs(GroomSession& session) {
    // The hierarchy has to be set before the frame: it puts the session in a stroke, and the frame
    // at stroke density then creates the preview graph that is asserted below. An empty hierarchy
    // is enough for that.
    session.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
    session.evaluateFrame(strokeRequest());
    ASSERT_NE(session.previewGraph(), nullptr);
}

// Both records come from the same graph generation. Adopting the first has to make the second
// stale, or a slower duplicate would replace a graph that frames already use.
TEST(GroomSessionDetached, OnlyTheFirstOfTwoLiveEvaluationsOfOneGenerationIsAdopted) {
    GroomSession session(groomOf(chainText()));
    const auto first = session.detachEvaluation({});
    const auto second = session.detachEvaluation({});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->generation, second->generation);
    first->runChained();
    second->runChained();
    EXPECT_TRUE(first->done.load());
    EXPECT_EQ(first->error, nullptr);
    // Taken before adoption, which hands the graph over. Comparing the pointer afterwards proves
    // that the session holds this very document and not a copy of it.
    const GraphDocument* evaluated = first->graph.get();

    // Adoption credits the record's node runs to the session. The chain has two nodes, a and b, so
    // one whole run gives before + 2, and the refused second record must add nothing.
    const uint64_t before = session.nodeEvaluations();
    EXPECT_TRUE(session.adoptEvaluation(*first));
    EXPECT_EQ(session.liveGraph(), evaluated);
    EXPECT_EQ(session.nodeEvaluations(), before + 2) << "the adopted graph's own runs count";
    EXPECT_FALSE(session.adoptEvaluation(*second));
    EXPECT_EQ(session.liveGraph(), evaluated);

    // Had the cache been lost on adoption, this frame would run both nodes again and the count
    // would reach before + 4.
    session.evaluateFrame({});
    EXPECT_EQ(session.nodeEvaluations(), before + 2) << "the adopted cache serves the frame";
}

// An edit replaced the job; the nodes upstream of the edited one kept their results in it.
TEST(GroomSessionDetached, AReplacedLiveEvaluationSeedsTheLiveGraphWithItsWork) {
    GroomSession session(groomOf(chainText()));
    const auto job = session.detachEvaluation({});
    // The edit falls between detach and run, so the job still evaluates the old chain without an
    // offset while the session is already on an offset of 2.
    session.setGraphText(chainText("{}", 2.0));
    job->runChained();
    // The job's generation is no longer current, so it cannot be adopted whole. Harvesting is the
    // way to keep the part of its work that the edit left valid.
    EXPECT_FALSE(session.adoptEvaluation(*job));

    // Harvesting adds the job's two runs, and the frame after it adds one: node a is unchanged and
    // comes from the cache, while b has a new offset. That gives before + 2 and then before + 3.
    const uint64_t before = session.nodeEvaluations();
    ASSERT_TRUE(session.harvestEvaluation(*job));
    EXPECT_EQ(session.nodeEvaluations(), before + 2) << "the job's own runs count";
    const EvaluationResult& seeded = session.evaluateFrame({});
    EXPECT_EQ(session.nodeEvaluations(), before + 3) << "only the edited node runs again";
    ASSERT_NE(seeded.strands, nullptr);
    const std::vector<Vec3f> points = seeded.strands->points.get();

    // A second session evaluates the edited graph from nothing. Comparing the points catches a
    // stale result for b, which the run counts alone would not show.
    GroomSession direct(groomOf(chainText("{}", 2.0)));
    const EvaluationResult& expected = direct.evaluateFrame({});
    ASSERT_NE(expected.strands, nullptr);
    EXPECT_EQ(points, expected.strands->points.get()) << "the edit's result, as evaluated whole";
}

// Covers three refusals: a job that has not run, a job overtaken by a frame on the live graph, and
// a preview record. In the two table cases the live graph pointer must also stay as it was.
TEST(GroomSessionDetached, AJobThatDidNotFinishWholeOrIsOlderThanTheLiveGraphSeedsNothing) {
    const struct {
        const char* what;
        // Called once the job's run is over or skipped, so in the second case the live graph is
        // evaluated later than the job and the job's results are the older ones.
        std::function<void(GroomSession&, DetachedEvaluation&)> after;
        bool run;
    } cases[] = {
        {"not run yet", [](GroomSession&, DetachedEvaluation&) {}, false},
        {"the live graph evaluated since",
         [](GroomSession& session, DetachedEvaluation&) { session.evaluateFrame({}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroomSession session(groomOf(chainText()));
        const auto job = session.detachEvaluation({});
        // The edit comes after the detach in both cases, so the job belongs to a graph the session
        // has left, which is the situation harvesting is meant for.
        session.setGraphText(chainText("{}", 2.0));
        if (c.run)
            job->runChained();
        c.after(session, *job);
        // Read after the case's own step, because a frame evaluated there is part of the setup.
        // From here on the refused harvest must change nothing.
        const GraphDocument* live = session.liveGraph();
        EXPECT_FALSE(session.harvestEvaluation(*job));
        EXPECT_EQ(session.liveGraph(), live);
    }
    // A frame has to be shown before a preview can be detached. Nothing stops this preview's run,
    // so the refusal is due to its kind and not to unfinished work.
    GroomSession session(groomOf(chainText()));
    session.evaluateFrame({});
    const auto preview = session.detachPreviewEvaluation(strokeRequest());
    ASSERT_NE(preview, nullptr);
    session.setGraphText(chainText("{}", 2.0));
    preview->runChained();
    EXPECT_FALSE(session.harvestEvaluation(*preview)) << "a stroke's warm-up";
}

// A job an edit replaced stops at its next node; what it finished before serves the job queued
// behind it, or the live graph where the window evaluates at once. The job is cancelled while
// its source runs, or its offset fails on its own.
TEST(GroomSessionDetached, AReplacedJobsFinishedNodesServeTheNextJobAndTheLiveGraph) {
    // The job of a graph whose offset fails, or of one whose run is cancelled in its source.
    const auto stoppingJob = [](GroomSession& session, bool cancelled) {
        // The failing graph gives node a the same count of 3 as the edited graph further down and
        // makes b throw, so a is finished when the job stops.
        const std::string failing = sessiontest::graphText(
            R"([{"name":"a","type":"SessionTestStrands","params":{"count":3}},
                {"name":"b","type":"SessionTestOffset","params":{"fail":"std"}}])",
            R"([{"from":"a","to":"b","input":"strands"}])", "b");
        // The cancelled variant also has a count of 3 but an offset of 1 where the edited graph
        // has 2. Its node a can serve that graph, its node b cannot.
        session.setGraphText(cancelled ? chainText(R"({"count":3})", 1.0) : failing);
        return session.detachEvaluation({});
    };
    const auto run = [](DetachedEvaluation& job, bool cancelled) {
        // Points the operators' shared hook at this job's own cancel flag. The source raises the
        // flag while it runs, so the source still completes and the job stops before the offset.
        if (cancelled)
            sessiontest::cancelAtStrandsRun = &job.cancelled;
        job.runChained();
        ASSERT_NE(job.error, nullptr);
        // The source takes the hook when it runs, so a null hook proves that it ran. It also makes
        // sure that no later run finds a pointer into this job. In the uncancelled case the hook
        // was not set here.
        ASSERT_EQ(sessiontest::cancelAtStrandsRun.load(), nullptr) << "its source ran";
    };
    // Reference points from a session that evaluates the edited graph directly. The table cases
    // must end with exactly these points, however much work they took over.
    const std::string edited = chainText(R"({"count":3})", 2.0);
    GroomSession direct(groomOf(edited));
    ASSERT_NE(direct.evaluateFrame({}).strands, nullptr);
    const std::vector<Vec3f> expected = direct.lastResult().strands->points.get();

    const struct {
        const char* what;
        bool cancelled;
        bool liveEvaluatesBetween;
        // How often node a runs inside the next job: 0 when the replaced job's result serves it, 1
        // when it has to be computed again.
        int sourceRuns;
    } cases[] = {
        {"stopped by its cancel", true, false, 0},
        {"failed on its own", false, false, 1},
        {"older than the live graph", true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroomSession queued(groomOf(chainText()));
        const auto replaced = stoppingJob(queued, c.cancelled);
        if (c.liveEvaluatesBetween) {
            // This frame makes the live graph newer than the replaced job, whose work is then
            // passed over. The count of 4 keeps the live cache from serving a source of 3 strands
            // instead, so one source run is expected.
            queued.setGraphText(chainText(R"({"count":4})"));
            ASSERT_NE(queued.evaluateFrame({}).strands, nullptr);
        }
        queued.setGraphText(edited);
        // The next job is detached before the replaced one has run, so the finished source cannot
        // be in its graph yet. The link set in replaced is what lets runChained find it, and for
        // that the replaced job has to stop first.
        const auto next = queued.detachEvaluation({});
        ASSERT_NE(next, nullptr);
        next->replaced = replaced;
        run(*replaced, c.cancelled);
        // Read after the replaced job stopped, so that job's own source run does not enter the
        // difference.
        const int before = sessiontest::strandRuns.load();
        next->runChained();
        EXPECT_EQ(next->error, nullptr);
        // Dropping the link keeps a quick row of edits from building a chain of records that hold
        // one another in memory.
        EXPECT_EQ(next->replaced, nullptr) << "released";
        EXPECT_EQ(sessiontest::strandRuns.load() - before, c.sourceRuns);
        ASSERT_TRUE(queued.adoptEvaluation(*next));
        ASSERT_NE(queued.evaluateFrame({}).strands, nullptr);
        EXPECT_EQ(queued.lastResult().strands->points.get(), expected);
    }

    // Landed at once instead, a stopped job seeds the live graph as a finished one does.
    GroomSession landed(groomOf(chainText()));
    const auto stopped = stoppingJob(landed, true);
    landed.setGraphText(edited);
    run(*stopped, true);
    ASSERT_TRUE(landed.harvestEvaluation(*stopped));
    // strandRuns is shared by all sessions, so the difference across this one frame is what
    // counts. It must be 0: node a came in with the harvest and only b has a new offset.
    const int before = sessiontest::strandRuns.load();
    ASSERT_NE(landed.evaluateFrame({}).strands, nullptr);
    EXPECT_EQ(sessiontest::strandRuns.load(), before) << "the source is not run again";
    EXPECT_EQ(landed.lastResult().strands->points.get(), expected);

    GroomSession failed(groomOf(chainText()));
    // This job finished its source just as the cancelled one did, yet nothing of it is harvested.
    // A cancel takes effect between nodes, whereas an exception can leave a node in the middle of
    // its work.
    const auto broken = stoppingJob(failed, false);
    failed.setGraphText(edited);
    run(*broken, false);
    EXPECT_FALSE(failed.harvestEvaluation(*broken)) << "a node that failed may be half written";
}

// A follower has no graph when it is detached; it takes its predecessor's when it runs. Run too
// early, it ends with an error instead of waiting, and since it drops its link as well, the test
// detaches a second follower for the proper order.
TEST(GroomSessionDetached, AFollowerRunsOnItsPredecessorsGraphOnceThatFinished) {
    GroomSession session(groomOf(chainText()));
    const auto predecessor = session.detachEvaluation({});
    const auto early = session.detachEvaluation({}, predecessor);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->graph, nullptr);
    early->runChained();
    // done marks the end of a run and not its success, so error has to be read along with it.
    EXPECT_TRUE(early->done.load());
    EXPECT_EQ(early->graph, nullptr);
    EXPECT_EQ(early->predecessor, nullptr);
    EXPECT_EQ(errorText(early->error), "a detached evaluation ran before the one it follows");
    EXPECT_FALSE(session.adoptEvaluation(*early));

    const auto follower = session.detachEvaluation({}, predecessor);
    // The order matters: the follower takes the graph over with the cached results. Its count
    // stays at the predecessor's 2, so neither node ran again, and adopting the follower alone
    // credits those 2 runs to the session.
    predecessor->runChained();
    follower->runChained();
    ASSERT_NE(follower->graph, nullptr);
    EXPECT_EQ(follower->graph->graph.nodeEvaluations, 2u) << "the predecessor's runs carried";
    EXPECT_TRUE(session.adoptEvaluation(*follower));
    EXPECT_EQ(session.nodeEvaluations(), 2u);
}

// The failure travels along the link, so whoever waits for the follower sees the original message
// and not one about a missing graph. Neither record can be adopted.
TEST(GroomSessionDetached, AFollowerOfAFailedEvaluationCarriesItsException) {
    GroomSession session(groomOf(chainText(R"({"fail":"std"})")));
    const auto predecessor = session.detachEvaluation({});
    const auto follower = session.detachEvaluation({}, predecessor);
    predecessor->runChained();
    follower->runChained();
    EXPECT_EQ(errorText(predecessor->error), "strands failed");
    EXPECT_EQ(errorText(follower->error), "strands failed");
    EXPECT_FALSE(session.adoptEvaluation(*predecessor));
    EXPECT_FALSE(session.adoptEvaluation(*follower));
}

// A null record is an ordinary answer that callers have to check for. Each row changes one thing
// on a session that could otherwise detach, either in the session's state or in the request.
TEST(GroomSessionDetached, LiveDetachesAreRefusedWhileTheSessionIsNeeded) {
    GroomSession base(groomOf(chainText()));
    base.evaluateFrame({});
    const auto preview = base.detachPreviewEvaluation(strokeRequest());
    ASSERT_NE(preview, nullptr);

    const struct {
        const char* what;
        void (*setUp)(GroomSession&, EvaluationRequest&);
    } cases[] = {
        {"edited hierarchy",
         [](GroomSession& s, EvaluationRequest&) {
             s.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
         }},
        {"running stroke", [](GroomSession& s, EvaluationRequest&) { s.setStrokeActive(true); }},
        {"strand meshes", [](GroomSession&, EvaluationRequest& r) { r.wantStrandMeshes = true; }},
        {"warm node", [](GroomSession&, EvaluationRequest& r) { r.warmNode = "a"; }},
        {"no graph", [](GroomSession& s, EvaluationRequest&) { s.dropGraphs("{}", "gone"); }},
    };
    for (const auto& c : cases) {
        // Every row gets a new session. State left by an earlier row, such as an active stroke,
        // would make the later rows pass for the wrong reason.
        GroomSession session(groomOf(chainText()));
        EvaluationRequest request;
        c.setUp(session, request);
        EXPECT_EQ(session.detachEvaluation(request), nullptr) << c.what;
    }

    EXPECT_EQ(base.detachEvaluation({}, preview), nullptr) << "a preview predecessor";
    EXPECT_FALSE(base.mayFollow(*preview));
    // The same record turns from one that may be followed into one that may not, because
    // setGraphText moves the session on to another graph. mayFollow gives the same answer as
    // detaching with that predecessor does.
    const auto old = base.detachEvaluation({});
    EXPECT_TRUE(base.mayFollow(*old));
    base.setGraphText(chainText("{}", 1.0));
    EXPECT_FALSE(base.mayFollow(*old));
    EXPECT_EQ(base.detachEvaluation({}, old), nullptr) << "a predecessor of an older graph";
}

// Entering the cards' view evaluates their graph away from the window, as any view does.
TEST(GroomSessionDetached, ALiveEvaluationWithCardsEvaluatesTheCardsGraphAndHandsItsWorkOn) {
    GroomSession session(groomOf(chainText()));
    EvaluationRequest request;
    // Cards are evaluated on a graph of their own, so such a record carries a second graph with
    // its own context beside the live one.
    request.wantCards = true;
    request.cardsDensity = 0.5f;
    const auto predecessor = session.detachEvaluation(request);
    const auto follower = session.detachEvaluation(request, predecessor);
    ASSERT_NE(predecessor, nullptr);
    ASSERT_NE(predecessor->cardsGraph, nullptr);
    EXPECT_FLOAT_EQ(predecessor->cardsContext.density, 0.5f);
    EXPECT_EQ(predecessor->cardsContext.pointBudget, 0.0) << "cards see every strand";
    EXPECT_TRUE(predecessor->cardsContext.requestFlag);
    // The cards' context has its own density but shares the record's inputs and cancel flag, so
    // one cancel stops both graphs. These pointers lead into the record itself, which therefore
    // has to stay alive and in place during the run.
    EXPECT_EQ(predecessor->cardsContext.inputs, &predecessor->inputs);
    EXPECT_EQ(predecessor->cardsContext.cancelled, &predecessor->cancelled);

    predecessor->runChained();
    ASSERT_EQ(predecessor->error, nullptr);
    // The predecessor runs both nodes of the cards graph. The follower's cards graph counts 0
    // because it receives results without the run count, unlike a follower's live graph, which is
    // the predecessor's own and keeps its count of 2.
    EXPECT_EQ(predecessor->cardsGraph->graph.nodeEvaluations, 2u);
    follower->runChained();
    ASSERT_EQ(follower->error, nullptr);
    ASSERT_NE(follower->cardsGraph, nullptr);
    EXPECT_EQ(follower->cardsGraph->graph.nodeEvaluations, 0u) << "the predecessor's cache served";

    const GraphDocument* evaluatedCards = follower->cardsGraph.get();
    EXPECT_TRUE(session.adoptEvaluation(*follower));
    EXPECT_EQ(session.cardsGraph(), evaluatedCards);
    const EvaluationResult& result = session.evaluateFrame(request);
    EXPECT_NE(result.cardStrands, nullptr);
    EXPECT_EQ(session.cardsGraph()->graph.nodeEvaluations, 0u) << "the adopted cache served";

    request.wantCards = false;
    EXPECT_EQ(session.detachEvaluation(request)->cardsGraph, nullptr);
}

// A view that cannot be shown is not an error. An unknown name, an empty one and node f, whose
// output is not strands, all leave nodeName empty.
TEST(GroomSessionDetached, AViewedNodeIsEvaluatedOnlyWhenItOutputsStrands) {
    GroomSession session(groomOf(sessiontest::graphText(
        R"([{"name":"a","type":"SessionTestStrands"},{"name":"b","type":"SessionTestOffset"},
            {"name":"f","type":"SessionTestField"}])",
        R"([{"from":"a","to":"b","input":"strands"}])", "b")));
    const struct {
        const char* view;
        const char* node;
    } cases[] = {{"a", "a"}, {"f", ""}, {"nope", ""}, {"", ""}};
    for (const auto& c : cases) {
        EvaluationRequest request;
        request.viewNode = c.view;
        EXPECT_EQ(session.detachEvaluation(request)->nodeName, c.node) << c.view;
    }
}

TEST(GroomSessionDetached, EachKindEvaluatesAtItsOwnDensity) {
    GroomSession session(groomOf(chainText()));
    session.evaluateFrame({});
    EvaluationRequest request = strokeRequest();
    // A live record uses this density as it is. Preview and chained records multiply it by the
    // stroke density: 0.8 * 0.5 = 0.4.
    request.density = 0.8f;
    // buildCards reaches the operators as requestFlag in the live context. The preview made from
    // the same request must have the flag cleared.
    request.buildCards = true;
    const auto live = session.detachEvaluation(request);
    EXPECT_FLOAT_EQ(live->context.density, 0.8f);
    EXPECT_TRUE(live->context.requestFlag);
    EXPECT_EQ(live->context.inputs, &live->inputs);

    const auto preview = session.detachPreviewEvaluation(request);
    ASSERT_NE(preview, nullptr);
    EXPECT_FLOAT_EQ(preview->context.density, 0.4f);
    EXPECT_FALSE(preview->context.requestFlag) << "previews never build cards";

    // A chained record needs an edited hierarchy, so the stroke is set up just before it is
    // detached.
    startDabs(session);
    const auto chained = session.detachChainedEvaluation(request);
    ASSERT_NE(chained, nullptr);
    EXPECT_FLOAT_EQ(chained->context.density, 0.4f);
}

// The preview graph is moved into the record and not copied, so the session has none while it is
// lent. Adoption puts the same pointer back and makes the record's hierarchy the edited one. A
// second dab has to wait for that.
TEST(GroomSessionDetached, AChainedEvaluationLendsThePreviewGraphUntilAdopted) {
    GroomSession session(groomOf(chainText()));
    startDabs(session);
    const GraphDocument* preview = session.previewGraph();
    EXPECT_EQ(session.detachChainedEvaluation({}), nullptr) << "stroke density 1";

    const auto dab = session.detachChainedEvaluation(strokeRequest());
    ASSERT_NE(dab, nullptr);
    EXPECT_EQ(dab->graph.get(), preview);
    EXPECT_EQ(session.previewGraph(), nullptr);
    EXPECT_TRUE(session.previewGraphLent());
    EXPECT_EQ(session.detachChainedEvaluation(strokeRequest()), nullptr) << "already lent";
    // The dab gets a hierarchy object of its own, so its run does not touch the one the session is
    // still showing.
    ASSERT_NE(dab->hierarchy, nullptr);
    EXPECT_NE(dab->hierarchy, session.editedHierarchy()) << "a private copy";

    // Refusing a record that has not run leaves the loan open, so the same record can be offered
    // again once it is done.
    EXPECT_FALSE(session.adoptChainedEvaluation(*dab)) << "not run yet";
    EXPECT_TRUE(session.previewGraphLent());
    dab->runChained();
    EXPECT_TRUE(session.adoptChainedEvaluation(*dab));
    EXPECT_EQ(session.previewGraph(), preview);
    EXPECT_FALSE(session.previewGraphLent());
    EXPECT_EQ(session.editedHierarchy(), dab->hierarchy);

    // Adoption took the graph out of the record. A further run has to report that through error
    // and must not reach for the missing graph.
    dab->runChained();
    EXPECT_EQ(errorText(dab->error), "a detached evaluation has no graph to evaluate")
        << "a record run again after giving its graph back";
}

// startDabs first brings the session to a state in which a dab can be detached. Each row then
// breaks one condition, so a null record points to that condition alone.
TEST(GroomSessionDetached, AChainedEvaluationIsRefusedWhenTheStrokeIsNotADab) {
    const struct {
        const char* what;
        void (*setUp)(GroomSession&, EvaluationRequest&);
    } cases[] = {
        {"no edited hierarchy",
         [](GroomSession& s, EvaluationRequest&) { s.setEditedHierarchy(nullptr, false); }},
        {"running stroke", [](GroomSession& s, EvaluationRequest&) { s.setStrokeActive(true); }},
        {"preview parts",
         [](GroomSession& s, EvaluationRequest&) {
             s.setStrokePartsAndFlow(std::make_shared<const PartSet>(), {});
         }},
        {"painted map",
         [](GroomSession& s, EvaluationRequest&) {
             s.setPaintedMap("m", std::make_shared<const std::vector<float>>(), 1);
         }},
        {"cards wanted", [](GroomSession&, EvaluationRequest& r) { r.wantCards = true; }},
    };
    for (const auto& c : cases) {
        GroomSession session(groomOf(chainText()));
        startDabs(session);
        EvaluationRequest request = strokeRequest();
        c.setUp(session, request);
        EXPECT_EQ(session.detachChainedEvaluation(request), nullptr) << c.what;
    }
}

// adoptChainedEvaluation accepts a failed run, unlike adoptEvaluation, because a refusal would
// leave the session without its preview graph. The error stays in the record for the caller to
// read.
TEST(GroomSessionDetached, AFailedDabStillGivesTheGraphBack) {
    GroomSession session(groomOf(chainText(R"({"fail":"std"})")));
    // The frame inside startDabs fails on this graph too, but the preview graph exists all the
    // same, as the helper's assertion demands.
    startDabs(session);
    const GraphDocument* preview = session.previewGraph();
    // Taken before the detach, which gives the record its own copy of the hierarchy. The session
    // has to show the same object afterwards.
    const auto active = session.activeHierarchy();
    const auto dab = session.detachChainedEvaluation(strokeRequest());
    ASSERT_NE(dab, nullptr);
    EXPECT_EQ(session.activeHierarchy(), active) << "the hierarchy state is put back";
    dab->runChained();
    EXPECT_EQ(errorText(dab->error), "strands failed");
    EXPECT_TRUE(session.adoptChainedEvaluation(*dab));
    EXPECT_EQ(session.previewGraph(), preview);
}

// A synchronous frame during the loan makes a new preview graph. The returning record must not
// overwrite it, and the loan counts as closed afterwards although nothing was taken back.
TEST(GroomSessionDetached, ALentGraphReplacedMeanwhileIsNotTakenBack) {
    GroomSession session(groomOf(chainText()));
    startDabs(session);
    const auto dab = session.detachChainedEvaluation(strokeRequest());
    session.evaluateFrame(strokeRequest());
    ASSERT_NE(session.previewGraph(), nullptr) << "the frame built a preview graph of its own";
    const GraphDocument* rebuilt = session.previewGraph();
    dab->runChained();
    EXPECT_FALSE(session.adoptChainedEvaluation(*dab));
    EXPECT_FALSE(session.previewGraphLent());
    EXPECT_EQ(session.previewGraph(), rebuilt);
}

// A preview record fits as long as the session's preview graph was neither replaced nor evaluated
// since the detach. The three parts cover a graph left alone, one that was dropped and built
// again, and one whose text was edited.
TEST(GroomSessionDetached, APreviewEvaluationIsAdoptedWhileThePreviewGraphRested) {
    GroomSession session(groomOf(chainText()));
    EXPECT_EQ(session.detachPreviewEvaluation(strokeRequest()), nullptr) << "nothing shown yet";
    session.evaluateFrame({});
    EXPECT_EQ(session.detachPreviewEvaluation({}), nullptr) << "stroke density 1";

    const auto preview = session.detachPreviewEvaluation(strokeRequest());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->preview);
    EXPECT_EQ(preview->previewGraph, session.previewGraph());
    preview->runChained();
    // Preview runs stay off the session's counter, whereas adopting a live record adds that
    // record's runs to it.
    const uint64_t before = session.nodeEvaluations();
    EXPECT_FALSE(session.adoptEvaluation(*preview)) << "a preview record is not a live one";
    EXPECT_TRUE(session.adoptPreviewEvaluation(*preview));
    EXPECT_EQ(session.nodeEvaluations(), before) << "adopted preview work is not counted";
    EXPECT_GT(session.previewGraph()->graph.nodeEvaluations, 0u);

    const auto late = session.detachPreviewEvaluation(strokeRequest());
    late->runChained();
    // previewFrame builds another preview graph after the drop. The record is refused even though
    // it was evaluated from the same text at the same density.
    session.dropPreviewGraph();
    session.previewFrame(strokeRequest());
    EXPECT_FALSE(session.adoptPreviewEvaluation(*late)) << "the preview graph was replaced";

    const auto stale = session.detachPreviewEvaluation(strokeRequest());
    stale->runChained();
    // This record holds results of the text before the edit. Both the live and the preview graph
    // are evaluated again first, so a missing graph cannot be the reason for the refusal.
    session.setGraphText(chainText("{}", 2.0));
    session.evaluateFrame({});
    session.previewFrame(strokeRequest());
    EXPECT_FALSE(session.adoptPreviewEvaluation(*stale));
}

TEST(GroomSessionDetached, AChainedEvaluationWithoutAPreviewGraphEvaluatesAFreshOne) {
    GroomSession session(groomOf(chainText()));
    session.evaluateFrame({});
    // Unlike in startDabs, no frame follows the hierarchy, so the session is in a stroke but has
    // no preview graph yet.
    session.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
    ASSERT_EQ(session.previewGraph(), nullptr);
    const auto dab = session.detachChainedEvaluation(strokeRequest());
    ASSERT_NE(dab, nullptr);
    // The session counts as having lent its preview graph even though it had none to give.
    // Adoption then fills the empty place with the record's graph.
    EXPECT_TRUE(session.previewGraphLent());
    dab->runChained();
    EXPECT_EQ(dab->error, nullptr);
    EXPECT_TRUE(session.adoptChainedEvaluation(*dab));
    ASSERT_NE(session.previewGraph(), nullptr);
    EXPECT_GT(session.previewGraph()->graph.nodeEvaluations, 0u);
}

// A stroke pressed while the warm-up ran waits for it rather than evaluating the preview again.
TEST(GroomSessionDetached, APreviewWarmedBeforeAStrokeIsAdoptedInItUnlessTheGraphWasLent) {
    GroomSession session(groomOf(chainText()));
    session.evaluateFrame({});
    const auto warmed = session.detachPreviewEvaluation(strokeRequest());
    ASSERT_NE(warmed, nullptr);
    warmed->runChained();
    // Saved before the graph is handed over, to show that the stroke begins on the warmed graph
    // with no further node runs.
    const uint64_t warmRuns = warmed->graph->graph.nodeEvaluations;
    ASSERT_GT(warmRuns, 0u);
    session.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
    ASSERT_TRUE(session.strokeInProgress());
    EXPECT_TRUE(session.adoptPreviewEvaluation(*warmed));
    EXPECT_EQ(session.previewGraph()->graph.nodeEvaluations, warmRuns);
    const auto dab = session.detachChainedEvaluation(strokeRequest());
    ASSERT_NE(dab, nullptr) << "the dab evaluates on the warmed graph";
    dab->runChained();
    EXPECT_TRUE(session.adoptChainedEvaluation(*dab));
    session.setEditedHierarchy(nullptr, false);

    const auto late = session.detachPreviewEvaluation(strokeRequest());
    ASSERT_NE(late, nullptr);
    late->runChained();
    session.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
    // The earlier dab left the preview graph evaluated at 0.5. A stroke density of 0.25 gives this
    // dab other settings, so it has something to evaluate and the late warm-up is overtaken.
    EvaluationRequest sparser = strokeRequest();
    sparser.strokeDensity = 0.25f;
    const auto lending = session.detachChainedEvaluation(sparser);
    ASSERT_NE(lending, nullptr);
    EXPECT_FALSE(session.adoptPreviewEvaluation(*late)) << "the preview graph is lent";
    lending->runChained();
    EXPECT_TRUE(session.adoptChainedEvaluation(*lending));
    EXPECT_FALSE(session.adoptPreviewEvaluation(*late)) << "a dab evaluated the graph since";
}

// The finished record was still waiting when previewFrame evaluated the same request on the
// session. The later evaluation stays, so a record cannot put older work over a preview already
// made.
TEST(GroomSessionDetached, APreviewEvaluatedSynchronouslyMeanwhileIsNotReplaced) {
    GroomSession session(groomOf(chainText()));
    session.evaluateFrame({});
    const auto preview = session.detachPreviewEvaluation(strokeRequest());
    preview->runChained();
    EXPECT_TRUE(session.previewFrame(strokeRequest()));
    EXPECT_FALSE(session.adoptPreviewEvaluation(*preview));
}

// One record of each kind is outstanding, with the preview graph lent to the dab. Dropping the
// graphs resets the run counter to 0, closes the loan and keeps the given text as the groom's
// graph even though it cannot be read.
TEST(GroomSessionDetached, DroppingTheGraphsFailsEveryOutstandingRecord) {
    GroomSession session(groomOf(chainText()));
    session.evaluateFrame({});
    const auto live = session.detachEvaluation({});
    const auto preview = session.detachPreviewEvaluation(strokeRequest());
    startDabs(session);
    const auto dab = session.detachChainedEvaluation(strokeRequest());
    // All three have run before the drop, so their refusal below cannot come from unfinished work.
    for (const auto& record : {live, preview, dab})
        record->runChained();

    session.dropGraphs("{broken", "graph: cannot read");
    EXPECT_EQ(session.liveGraph(), nullptr);
    EXPECT_EQ(session.document(), nullptr);
    EXPECT_EQ(session.groom().graph, "{broken");
    EXPECT_EQ(session.nodeEvaluations(), 0u);
    EXPECT_TRUE(session.evaluatedNodeNames().empty());
    // The same text as at the start is put back and evaluated, and the records are still refused.
    // They belong to a graph generation, and an equal text does not bring that back.
    session.setGraphText(chainText());
    session.setEditedHierarchy(nullptr, false);
    session.evaluateFrame({});

    EXPECT_FALSE(session.adoptEvaluation(*live));
    EXPECT_FALSE(session.adoptPreviewEvaluation(*preview));
    EXPECT_FALSE(session.adoptChainedEvaluation(*dab));
    EXPECT_FALSE(session.previewGraphLent());
}

TEST(GroomSessionDetached, NodeQueriesReadTheGraphTheLastFrameRanOn) {
    GroomSession session(groomOf(chainText()));
    EXPECT_TRUE(session.cachedNodeNames().empty());
    session.evaluateFrame({});
    const auto timed = session.cachedNodeNames();
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[0].first, "a");
    EXPECT_EQ(timed[1].first, "b");

    // The stroke frame runs on the preview graph. When that graph is dropped, the query must not
    // keep reading it and goes back to the live graph, where a and b are still cached.
    session.setStrokeActive(true);
    session.evaluateFrame(strokeRequest());
    session.dropPreviewGraph();
    EXPECT_EQ(session.cachedNodeNames().size(), 2u) << "back on the live graph";
}

// "SessionTestNoted": its strands passed on, its "note" left as its status note; a "fail" text
// is thrown as it is.
class NotedOp final : public Operator {
public:
    std::string typeName() const override { return "SessionTestNoted"; }
    std::vector<Port> inputs() const override { return {Port{"strands", PortType::Strands}}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("note", std::string()), ParamSpec("fail", std::string())};
    }
    // The note comes straight from the parameter, whether or not evaluate succeeded, and is empty
    // by default.
    std::string statusNote(const EvalContext&) const override {
        return params().getString("note", "");
    }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        // Throwing the text unchanged lets one node's error speak of another node, as m's does of
        // n.
        if (const std::string fail = params().getString("fail", ""); !fail.empty())
            throw std::runtime_error(fail);
        // The input value is handed on as it came. at() throws if the list of inputs is empty.
        return inputs.at(0);
    }
};

void registerNotedOperator() {
    // The registry is one shared instance, so the operator is added once per process however many
    // tests ask for it.
    static std::once_flag once;
    std::call_once(once, [] {
        OperatorRegistry::instance().add("SessionTestNoted", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<NotedOp>(); });
    });
}

TEST(GroomSessionDetached, NodeNotesHoldTheStatusNoteAndLeaveTheErrorsAboutTheNodeOut) {
    // Registration has to come before the session evaluates, because the graph text names this
    // operator type.
    registerNotedOperator();
    // n runs and leaves its note; m fails with a message about n, and so leaves none. The
    // error is n's message, which a host shows on its own: as a note too it would show twice.
    GroomSession session(groomOf(sessiontest::graphText(
        R"([{"name":"a","type":"SessionTestStrands"},
            {"name":"n","type":"SessionTestNoted","params":{"note":"thin"}},
            {"name":"m","type":"SessionTestNoted","params":{"fail":"node 'n': too thin"}}])",
        R"([{"from":"a","to":"n","input":"strands"},{"from":"n","to":"m","input":"strands"}])",
        "m")));
    EXPECT_TRUE(session.nodeNotes().empty()) << "nothing evaluated yet";
    session.evaluateFrame({});
    using Notes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(session.nodeNotes(), Notes({{"n", "thin"}}));
    EXPECT_EQ(session.evaluatedNodeNames(), Notes({{"n", "thin"}}));
    EXPECT_TRUE(sessiontest::hasError(session.lastResult(), "node 'n': too thin"));

    // Node n is gone from the new graph, so its note has to go as well and must not linger from
    // the frame before.
    session.setGraphText(chainText());
    session.evaluateFrame({});
    EXPECT_TRUE(session.nodeNotes().empty());
}

} // namespace
} // namespace velloran
