// The GPU look preview's state machine on the real planner, with engines that record.
// The planner's headers come before Qt's (their member `slots`); compiled alone.
#include "gpu/DragPreview.h"
#include "gpu/LookRun.h"
#include "gpu/conservativeBounds.h"
#include "gpu/plannerQueries.h"
#include "gpu/tests/RecordingEngine.h"
#include "graph/GraphDocument.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include "app/render/tests/renderFixtures.h"
#include "app/viewport/GpuLookPreview.h"
#include "app/viewport/readVec3.h"
#include "previewFixtures.h"

#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhinull_p.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velloran::app {
namespace {

using brushsessiontest::ScratchFolder;

// Plans parameter drags and brush strokes on a GpuLookPreview and checks its bookkeeping of plan,
// dragged values, counters and refusal texts, with no real GPU device involved. The fixture hands
// the preview a document and an engine factory that counts its calls; tests then go through
// drag(), which leaves the refusal in `reason`. An accepted drag raises requested(), and handled()
// catches up once the run is given up or refused. Switching off, releasing, replanning, a live
// stroke and a new document each disturb that state in their own way. Two free tests cover the
// environment switch and the reading of JSON values.
TEST(GpuLookPreviewSwitch, OnlyZeroSwitchesThePreviewOff) {
    // Rows where the two expectations differ are those that return the fallback itself: unset,
    // empty, "yes", "true", "2" and " 0". Just "1" and "0" override it, and the match is exact,
    // since the leading blank in " 0" already makes it count as no answer.
    const struct {
        const char* value;
        bool fallbackTrue, fallbackFalse;
    } cases[] = {{nullptr, true, false}, {"", true, false},  {"yes", true, false},
                 {"true", true, false},  {"2", true, false}, {"1", true, true},
                 {"0", false, false},    {" 0", true, false}};
    for (const auto& c : cases) {
        const ScopedEnvironment environment("VELLORAN_APP_GPU_PREVIEW", c.value);
        EXPECT_EQ(gpuPreviewEnabled(true), c.fallbackTrue) << (c.value ? c.value : "unset");
        EXPECT_EQ(gpuPreviewEnabled(false), c.fallbackFalse) << (c.value ? c.value : "unset");
    }
}

TEST(GpuLookPreviewValues, ReadVec3TakesNumbersTriplesAndRamps) {
    gpu::DragValue value;
    ASSERT_TRUE(readVec3(nlohmann::json(0.5), value));
    EXPECT_EQ(std::get<double>(value), 0.5);
    ASSERT_TRUE(readVec3(nlohmann::json(3), value));
    // An integer in the JSON ends up as a double as well; std::get<double> would throw if the
    // variant held another alternative.
    EXPECT_EQ(std::get<double>(value), 3.0);
    ASSERT_TRUE(readVec3(nlohmann::json::parse("[1, 2, 3]"), value));
    const Vec3f v = std::get<Vec3f>(value);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    // Nesting decides the type: a flat list of three numbers is a vector, a list of pairs becomes
    // a ramp with one key for each pair, here three.
    ASSERT_TRUE(readVec3(nlohmann::json::parse("[[0, 0], [0.5, 1], [1, 1]]"), value));
    EXPECT_EQ(std::get<Ramp>(value).keys.size(), 3u);
    // The variant still holds the ramp, so it is set to a known double first. A refused read that
    // wrote anything would then show up as another number or another alternative.
    value = 7.0;
    EXPECT_FALSE(readVec3(nlohmann::json("abc"), value));
    EXPECT_FALSE(readVec3(nlohmann::json::parse("[1, 2]"), value));
    EXPECT_EQ(std::get<double>(value), 7.0) << "a refusal leaves the value";
}

// Member order matters: members are destroyed in reverse, so the preview goes before the document
// it was given by raw pointer, and the document before the folder it was built in.
struct GpuLookPreviewStates : ::testing::Test {
    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document = previewtest::previewDocument(folder, 100.0);
    GpuLookPreview preview;
    std::string reason;
    int enginesMade = 0;

    void SetUp() override {
        // The lambda captures the fixture, which outlives its own member `preview`. Counting the
        // calls lets a test prove that a refused run never got as far as making an engine.
        preview.setEngineFactory([this]() -> std::unique_ptr<gpu::LookEngine> {
            ++enginesMade;
            return std::make_unique<gpu::test::RecordingEngine>();
        });
        preview.setDocument(document.get());
    }
    bool drag(const char* node, const char* param, double value) {
        return preview.plan(node, param, value, reason);
    }
    // at() throws for a node or parameter that is not being dragged, and std::get for a value that
    // is no double, so a missing entry fails the test instead of reading as zero.
    double dragged(const char* node, const char* param) const {
        return std::get<double>(preview.draggedValues().at(node).at(param));
    }
    // A comb stroke pressed on the document's session, so that its stroke is live.
    void pressStroke(BrushSession& session) {
        // Document and view are set before the press, which is given in pixels: (100, 100) is the
        // middle of the 200 by 200 view. The ASSERT returns from this helper only, so after a
        // failed press the calling test still goes on.
        session.setDocument(document.get());
        brushsessiontest::BrushSessionFixture::viewFrom(
            session, brushsessiontest::BrushSessionFixture::downCamera(), 200, 200);
        ASSERT_TRUE(session.press({100, 100}, 1.0f, 0)) << session.error;
    }
};

TEST(GpuLookPreviewShown, AnOutputStoredWithItsPreviewChannelIsTheOneShown) {
    // Enough strands for the Interpolate to mark a preview sample: the graph stores the output
    // with its "_preview" channel and returns it without.
    ScratchFolder folder;
    auto document = previewtest::previewDocument(folder, 25000.0, 4);
    const GroomSession& session = document->session();
    const GraphDocument& graph = *session.lastUsedGraph();
    const std::shared_ptr<const StrandSet> stored = gpu::cachedStrands(graph, graph.output);
    ASSERT_NE(stored, nullptr);
    // Pointers are compared here, not contents. If the stored and the returned set were the same
    // object, the check of shown() below could not tell which one was picked.
    ASSERT_NE(stored, session.lastResult().strands) << "the fixture shows the returned copy";
    GpuLookPreview preview;
    preview.setDocument(document.get());
    // shown() returns a callable, and the second pair of parentheses asks it for the strand set.
    EXPECT_EQ(preview.shown()(), stored);
    std::string reason;
    EXPECT_TRUE(preview.plan("length", "keep", 0.5, reason)) << reason;
    EXPECT_EQ(preview.pointCount(), session.lastResult().strands->pointCount());
}

TEST_F(GpuLookPreviewStates, DraggedValuesAreReplacedPerParameterAndKeptAcrossParameters) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    EXPECT_EQ(preview.requested(), 1u);
    EXPECT_TRUE(preview.hasPendingRun());
    ASSERT_NE(preview.currentPlan(), nullptr);
    EXPECT_EQ(preview.pointCount(), document->session().lastResult().strands->pointCount());
    ASSERT_TRUE(drag("length", "keep", 0.25)) << reason;
    // The outer map is keyed by node, so a second value for the same parameter replaces the first
    // and the size stays 1. The noise drag further down adds a second node and leaves the 0.25 of
    // "length" alone.
    EXPECT_EQ(preview.draggedValues().size(), 1u);
    EXPECT_EQ(dragged("length", "keep"), 0.25);
    ASSERT_TRUE(drag("noise", "amplitude", 0.1)) << reason;
    EXPECT_EQ(dragged("length", "keep"), 0.25);
    EXPECT_EQ(dragged("noise", "amplitude"), 0.1);
    // Each accepted plan counts, also the one whose value was replaced: 0.5, 0.25 and 0.1 make
    // three.
    EXPECT_EQ(preview.requested(), 3u);
    EXPECT_EQ(preview.lastReason(), "");
}

TEST_F(GpuLookPreviewStates, AFailedPlanKeepsThePreviousPlanAndValues) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    // Kept to compare by address: a refused drag must leave the very same run in place, not an
    // equal one planned again.
    const gpu::LookRun* planned = preview.currentPlan();
    EXPECT_FALSE(drag("nowhere", "keep", 0.5));
    EXPECT_NE(reason, "");
    EXPECT_EQ(preview.lastReason(), reason);
    EXPECT_EQ(preview.currentPlan(), planned);
    EXPECT_EQ(preview.draggedValues().size(), 1u);
    EXPECT_EQ(dragged("length", "keep"), 0.5);
    // A refused drag is not counted as a request, so no run becomes due for it.
    EXPECT_EQ(preview.requested(), 1u);
}

TEST_F(GpuLookPreviewStates, ReleasingBuffersGivesUpThePendingRunOnlyWithValues) {
    // With no values dragged both counters stay at 0. After one drag requested() is 1, and
    // releasing brings handled() to 1 too, which is why no run is pending any more.
    preview.releaseBuffers();
    EXPECT_EQ(preview.requested(), 0u);
    EXPECT_EQ(preview.handled(), 0u);
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    preview.releaseBuffers();
    EXPECT_TRUE(preview.draggedValues().empty());
    EXPECT_EQ(preview.currentPlan(), nullptr);
    EXPECT_EQ(preview.handled(), 1u);
    EXPECT_FALSE(preview.hasPendingRun());
}

TEST_F(GpuLookPreviewStates, SwitchingOffDuringADragDropsItAndRefusesPlans) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    preview.setEnabled(false);
    EXPECT_TRUE(preview.draggedValues().empty());
    EXPECT_FALSE(preview.hasPendingRun());
    EXPECT_FALSE(drag("length", "keep", 0.4));
    EXPECT_EQ(reason, "the GPU preview is off");
    EXPECT_FALSE(preview.canPreviewDrag(reason));
    EXPECT_EQ(reason, "the GPU preview is off");
    // Switching on again needs no new setDocument(): the document is kept while the preview is
    // off, unlike the dragged values.
    preview.setEnabled(true);
    EXPECT_TRUE(drag("length", "keep", 0.4)) << reason;
}

TEST_F(GpuLookPreviewStates, AFailedReplanDropsTheValuesAndLeavesNothingPending) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    preview.replan();
    EXPECT_NE(preview.currentPlan(), nullptr) << "the same graph plans again";
    // Planning the held values again counts as a request of its own, so the counter goes from 1 to
    // 2.
    EXPECT_EQ(preview.requested(), 2u);

    // The dragged node is gone from the graph the session evaluated.
    nlohmann::json graph = document->graphJson;
    // The node is renamed in the node list and at both ends of its connections, so the graph stays
    // whole and "length" alone can no longer be found.
    for (auto& node : graph["nodes"])
        if (node["name"] == "length")
            node["name"] = "trim";
    for (auto& link : graph["connections"]) {
        if (link["from"] == "length")
            link["from"] = "trim";
        if (link["to"] == "length")
            link["to"] = "trim";
    }
    ASSERT_EQ(document->replaceGraph(graph.dump()), "");
    // The replacement has to be evaluated first, because planning works from the graph the session
    // last evaluated. The dragged value still names "length", so the replan fails.
    document->session().evaluateAt(1.0f, 0.0, false);
    preview.replan();
    EXPECT_TRUE(preview.draggedValues().empty());
    EXPECT_EQ(preview.currentPlan(), nullptr);
    EXPECT_FALSE(preview.hasPendingRun());
    EXPECT_NE(preview.lastReason(), "");
}

TEST_F(GpuLookPreviewStates, AStrokePreviewRefusesDragsAndStartsAtTheInterpolate) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    BrushSession session;
    pressStroke(session);
    // With a stroke live this call does more than answer: it starts the stroke's own run, which
    // currentPlan() then returns, and drops the dragged values.
    ASSERT_TRUE(preview.canPreviewDrag(reason)) << reason;
    EXPECT_TRUE(preview.dragPreview().running);
    EXPECT_EQ(preview.dragPreview().startName, "interpolate");
    EXPECT_EQ(preview.currentPlan(), preview.dragPreview().strokeRun.get());
    EXPECT_TRUE(preview.draggedValues().empty()) << "the stroke takes over";
    EXPECT_FALSE(drag("length", "keep", 0.25));
    EXPECT_EQ(reason, "a brush stroke is live");
    EXPECT_TRUE(preview.refresh());
    preview.clearPlan();
    EXPECT_FALSE(preview.dragPreview().running);
    EXPECT_FALSE(preview.hasPendingRun());
    session.cancelStroke();
}

TEST_F(GpuLookPreviewStates, ARefusedStrokePreviewSticksUntilClearPlan) {
    preview.setDocument(nullptr);
    EXPECT_FALSE(preview.canPreviewDrag(reason));
    EXPECT_EQ(reason, "the stroke does not shape guides");
    preview.setDocument(document.get());
    std::string again;
    EXPECT_FALSE(preview.canPreviewDrag(again));
    EXPECT_EQ(again, "the stroke does not shape guides") << "the last reason, unchanged";
    preview.clearPlan();
    BrushSession session;
    pressStroke(session);
    EXPECT_TRUE(preview.canPreviewDrag(again)) << again;
    session.cancelStroke();
}

TEST_F(GpuLookPreviewStates, ANewDocumentForgetsValuesAndKeepsCounters) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    ScratchFolder otherFolder;
    auto other = previewtest::previewDocument(otherFolder, 50.0);
    preview.setDocument(other.get());
    EXPECT_TRUE(preview.draggedValues().empty());
    EXPECT_EQ(preview.currentPlan(), nullptr);
    // The counters run on across documents: the drag made on the first one still counts.
    EXPECT_EQ(preview.requested(), 1u);
    EXPECT_FALSE(preview.writtenBounds().valid);
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    EXPECT_EQ(preview.pointCount(), other->session().lastResult().strands->pointCount());
}

// A transfer lands a new session in the same document: what was planned on the old one goes.
TEST_F(GpuLookPreviewStates, TheSameDocumentAgainForgetsWhatWasPlanned) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    ASSERT_NE(preview.currentPlan(), nullptr);
    // The same pointer is passed again, so setDocument() must not return early when the address
    // has not changed.
    preview.setDocument(document.get());
    EXPECT_TRUE(preview.draggedValues().empty());
    EXPECT_EQ(preview.currentPlan(), nullptr);
    EXPECT_EQ(preview.requested(), 1u);
}

TEST_F(GpuLookPreviewStates, WithoutADeviceOfTheViewportEveryRunIsRefused) {
    ASSERT_TRUE(drag("length", "keep", 0.5)) << reason;
    QRhiNullInitParams params;
    std::unique_ptr<QRhi> null(QRhi::create(QRhi::Null, &params));
    ASSERT_TRUE(null);
    preview.syncRhi(null.get());
    EXPECT_FALSE(preview.usesOpenGL());
    GpuPreviewTargets targets;
    // The point count matches the plan, so the refusal can come from the device alone.
    targets.pointCount = preview.pointCount();
    EXPECT_FALSE(preview.run(null.get(), targets, reason));
    EXPECT_EQ(reason, "no device the viewport draws with");
    EXPECT_FALSE(preview.hasPendingRun()) << "no retry before the next request";
    EXPECT_FALSE(preview.run(nullptr, targets, reason));
    EXPECT_EQ(reason, "no device the viewport draws with");
    // The device is checked before the factory is asked, so neither the Null device nor the null
    // pointer leads to an engine.
    EXPECT_EQ(enginesMade, 0);
}

TEST_F(GpuLookPreviewStates, WithoutAPlanThereIsNothingToRun) {
    GpuPreviewTargets targets;
    // Plan and device are both missing here, and the reason names the plan: that check comes
    // first.
    EXPECT_FALSE(preview.run(nullptr, targets, reason));
    EXPECT_EQ(reason, "nothing to run");
    EXPECT_EQ(preview.lastReason(), "nothing to run");
}

} // namespace
} // namespace velloran::app
