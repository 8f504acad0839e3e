/*
 * Checks what a session does while a stroke is drawn: previews of sculpt edits, guides, parts and
 * painted maps stand in for the stored data until they are cleared with null. The tests hand a
 * preview to a setter, then read it back through the getters, the graph inputs or the result of
 * evaluateFrame. Pointers are often compared rather than contents, which proves that the session
 * passes on the shared object it was given. Revisions and evaluation counters show whether a call
 * caused work. The last test also depends on the array pool, which is shared by the whole process.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "graph/GraphInputs.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "strands/detail/ArrayPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::graphText;
using sessiontest::groomOf;

// "g" (3 guides) feeding Sculpt "s" with the scalp on its second input, "x" a Clump, "lone" a
// Sculpt node fed nothing; strands "a" to "b" as the output.
std::string sculptGraph() {
    // The Sculpt branch does not lead to the output "b", so the tests reach it by node name, as
    // shot layer, stroke cache or sculpt target. Count 3 on "g" is the number of guides they
    // expect to see.
    return graphText(
        R"([{"name":"a","type":"SessionTestStrands"},{"name":"b","type":"SessionTestOffset"},
            {"name":"g","type":"SessionTestGuides","params":{"count":3}},
            {"name":"m","type":"Scalp"},
            {"name":"s","type":"Sculpt","params":{"strength":0.25}},
            {"name":"x","type":"Clump"},{"name":"lone","type":"Sculpt"}])",
        R"([{"from":"a","to":"b","input":"strands"},{"from":"g","to":"s","input":"guides"},
            {"from":"m","to":"s","input":"scalp"},{"from":"a","to":"x","input":"strands"}])",
        "b");
}

std::shared_ptr<const SculptEdits> editsOf(uint64_t guide, float bend) {
    // One guide id with one key, in the same four-number form as the sculpt texts below. A new
    // object is made at each call, so a test that compares pointers has to keep the one it passed
    // in.
    auto edits = std::make_shared<SculptEdits>();
    edits->guides[guide] = {SculptKey{0.5f, bend, 0.0f, 1.0f}};
    return edits;
}

TEST(GroomSessionStrokes, EndingAStrokeTellsWhetherItEvaluated) {
    GroomSession session(groomOf(chainText()));
    // Starting a stroke returns false. The result is true just when a call ends a stroke during
    // which something was evaluated.
    EXPECT_FALSE(session.setStrokeActive(true));
    session.evaluateFrame({});
    // A repeated start must not clear the note that an evaluation took place, or the end of the
    // stroke would wrongly report that nothing ran.
    EXPECT_FALSE(session.setStrokeActive(true)) << "a second start changes nothing";
    EXPECT_TRUE(session.setStrokeActive(false)) << "the evaluation survived the second start";
    // No stroke is active any more, so a second end has nothing to report.
    EXPECT_FALSE(session.setStrokeActive(false));

    // A new stroke begins with the note cleared: the evaluation of the stroke before it does not
    // count for this one.
    EXPECT_FALSE(session.setStrokeActive(true));
    EXPECT_FALSE(session.setStrokeActive(false)) << "nothing evaluated during this stroke";
}

TEST(GroomSessionStrokes, AnEditedHierarchyIsFinalOnlyWhenHeld) {
    GroomSession session(groomOf(chainText()));
    // The final flag is ignored when no hierarchy comes with it, so a cleared hierarchy can't be
    // taken for a finished edit.
    session.setEditedHierarchy(nullptr, true);
    EXPECT_FALSE(session.editedHierarchyFinal());
    EXPECT_FALSE(session.strokeInProgress());

    auto edited = std::make_shared<const GuideHierarchy>();
    session.setEditedHierarchy(edited, true);
    EXPECT_TRUE(session.editedHierarchyFinal());
    EXPECT_EQ(session.editedHierarchy(), edited);
    // Holding an edited hierarchy is enough to count as a stroke in progress; setStrokeActive was
    // not called here.
    EXPECT_TRUE(session.strokeInProgress());
}

TEST(GroomSessionStrokes, AStrokeShapesGuidesThroughItsHierarchyOrUnmadeCacheGuides) {
    GroomSession session(groomOf(sculptGraph()));
    EXPECT_FALSE(session.strokeShapesGuides());
    // The null third argument means that the guides for these edits have yet to be made, so the
    // stroke still has to shape them.
    session.setStrokeCache("s", editsOf(2, 0.3f), nullptr);
    EXPECT_TRUE(session.strokeShapesGuides()) << "edits whose guides are not made yet";
    session.setStrokeCache("s", editsOf(2, 0.3f), std::make_shared<const GuideHierarchy>());
    EXPECT_FALSE(session.strokeShapesGuides()) << "the cache holds its guides";
    // An edited hierarchy decides the answer by itself, even though it is not final and the cache
    // still holds its guides.
    session.setEditedHierarchy(std::make_shared<const GuideHierarchy>(), false);
    EXPECT_TRUE(session.strokeShapesGuides());
}

TEST(GroomSessionStrokes, ASculptPreviewReplacesTheNodesStoredEditsAsInput) {
    GroomSession session(groomOf(sculptGraph()));
    // The stored edits bend guide 1 and the preview bends guide 2, so the two differ in content
    // and in hash.
    session.setSculptData(R"({"s":{"guides":{"1":[0.5,0.1,0,1]}}})");
    const auto preview = editsOf(2, 0.3f);
    const auto guides = std::make_shared<const GuideHierarchy>();
    session.setStrokeCache("s", preview, guides);
    EXPECT_EQ(session.sculptPreviewNode(), "s");
    EXPECT_EQ(session.sculptPreviewHash(), SculptEdits::hash(*preview));
    EXPECT_EQ(session.sculptPreviewGuides(), guides);

    GraphInputs inputs;
    session.setGraphInputs(inputs);
    ASSERT_NE(inputs.find("sculpt:s"), nullptr);
    // The input carries the very object given to setStrokeCache, not a copy, and its stamp is the
    // hash of the content, so other edits give another stamp.
    EXPECT_EQ(sharedInput<SculptEdits>(inputs.find("sculpt:s")->value), preview);
    EXPECT_EQ(inputs.find("sculpt:s")->stamp, SculptEdits::hash(*preview));

    // Null edits end the preview even when guides are passed with them: node name, hash and guides
    // are cleared together.
    session.setStrokeCache("s", nullptr, guides);
    EXPECT_EQ(session.sculptPreviewNode(), "");
    EXPECT_EQ(session.sculptPreviewHash(), 0u);
    EXPECT_EQ(session.sculptPreviewGuides(), nullptr);
    GraphInputs stored;
    session.setGraphInputs(stored);
    ASSERT_NE(stored.find("sculpt:s"), nullptr);
    // With the preview gone, the same input key leads back to the edits read from the sculpt text.
    EXPECT_EQ(sharedInput<SculptEdits>(stored.find("sculpt:s")->value),
              session.sculptNodeEdits("s"));
}

TEST(GroomSessionStrokes, PaintedPreviewsStoreOneOrFourChannelsAndRaiseTheRevision) {
    GroomSession session(groomOf(chainText()));
    // Four channels are kept as four; any other number in the table is stored as one, so 3 becomes
    // 1 and 0 becomes 1.
    const struct {
        int channels;
        int stored;
    } cases[] = {{4, 4}, {3, 1}, {1, 1}, {0, 1}};
    uint64_t revision = session.paintRevision();
    for (const auto& c : cases) {
        session.setPaintedMap("density", std::make_shared<const std::vector<float>>(4, 0.5f),
                              c.channels);
        EXPECT_EQ(session.paintedChannels(), c.stored) << c.channels << " channels";
        // The expected revision is raised before the comparison, so each call must add exactly
        // one, although name and values stay the same throughout the loop.
        EXPECT_EQ(session.paintRevision(), ++revision);
    }
    session.setPaintedTexture("colour", std::make_shared<const TexturePreview>());
    EXPECT_EQ(session.paintedMapName(), "colour");
    // A texture preview counts on the same revision as a painted map and replaces the map's name.
    EXPECT_EQ(session.paintRevision(), revision + 1);
}

TEST(GroomSessionStrokes, TheStrokeSurfaceEvaluatesOnlyWhenTheShotChanged) {
    GroomSession session(groomOf(sculptGraph()));
    session.setScalp(sessiontest::squareScalp());
    EXPECT_EQ(session.strokeSurface(), nullptr);
    // Revision 0 marks a session that has evaluated nothing.
    EXPECT_EQ(session.lastResult().revision, 0u) << "no shot layer: nothing evaluated";

    // Naming a shot layer gives strokeSurface something to work out, so the next call evaluates by
    // itself and returns the 3 guides of "s".
    session.setShotLayer("s");
    const auto shot = session.strokeSurface();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->guides.size(), 3u);
    const uint64_t revision = session.lastResult().revision;
    EXPECT_NE(revision, 0u);
    // The second call returns the same pointer and leaves the revision alone, so asking repeatedly
    // during a stroke costs no evaluation.
    EXPECT_EQ(session.strokeSurface(), shot);
    EXPECT_EQ(session.lastResult().revision, revision) << "the shot is unchanged";

    // This hierarchy is empty, so it can't be mistaken for the node's own 3 guides.
    const auto preview = std::make_shared<const GuideHierarchy>();
    session.setStrokeCache("s", editsOf(1, 0.2f), preview);
    // Going to "lone" and back changes the shot layer while the preview is held, so the surface
    // has to be looked up afresh; it is found in the stroke cache of "s".
    session.setShotLayer("lone");
    session.setShotLayer("s");
    EXPECT_EQ(session.strokeSurface(), preview);
    EXPECT_EQ(session.lastResult().revision, revision) << "the preview needs no evaluation";
    EXPECT_EQ(session.evaluateFrame({}).hierarchy, preview) << "an evaluation shows the preview";
    session.setStrokeCache("s", nullptr, nullptr);
    EXPECT_EQ(session.evaluateFrame({}).hierarchy->guides.size(), 3u)
        << "without the preview the node's own guides are shown again";

    session.setShotLayer("lone");
    EXPECT_EQ(session.strokeSurface(), nullptr) << "a Sculpt node fed nothing shapes no guides";
}

TEST(GroomSessionStrokes, TheSculptTargetIsWhatTheNodeIsFedNow) {
    GroomSession session(groomOf(sculptGraph()));
    const auto scalp = sessiontest::squareScalp();
    session.setScalp(scalp);
    session.setSculptData(R"({"s":{"guides":{"2":[0.5,0.1,0,1]}}})");
    session.evaluateFrame({});
    // Taken after the live graph was evaluated, so any work that sculptNode caused there would
    // show as a higher count below.
    const uint64_t liveEvaluations = session.liveGraph()->graph.nodeEvaluations;
    // Gathers what a stroke on "s" needs: the guides and scalp that reach its inputs, its strength
    // parameter and its stored edits.
    const SculptTarget target = session.sculptNode("s");
    EXPECT_EQ(target.node, "s");
    ASSERT_NE(target.guides, nullptr);
    EXPECT_EQ(target.guides->guides.size(), 3u);
    ASSERT_NE(target.scalp, nullptr);
    EXPECT_EQ(target.scalp->points().size(), scalp->points().size());
    EXPECT_DOUBLE_EQ(target.strength, 0.25);
    ASSERT_EQ(target.edits.size(), 1u);
    // The text key "2" has become the numeric guide id 2.
    EXPECT_EQ(target.edits.begin()->first, 2u);
    EXPECT_EQ(session.liveGraph()->graph.nodeEvaluations, liveEvaluations)
        << "the live graph is not evaluated";
}

TEST(GroomSessionStrokes, TheSculptTargetRefusesWhatIsNoFedSculptNode) {
    GroomSession session(groomOf(sculptGraph()));
    // One case for each way to be refused: an unknown name, a node of another type, and a Sculpt
    // node without guides. The exact wording is part of what is checked.
    const struct {
        const char* node;
        const char* message;
    } cases[] = {
        {"nope", "the graph has no node named 'nope'"},
        {"x", "node 'x' is a Clump, not a Sculpt node"},
        {"lone", "Sculpt node 'lone' is fed no guides"},
    };
    for (const auto& c : cases) {
        try {
            session.sculptNode(c.node);
            // Reached when sculptNode returns without throwing. The failure is recorded and the
            // loop goes on to the remaining cases.
            ADD_FAILURE() << c.node << " gave a target";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(GroomSessionStrokes, PreviewPartsAreTheOnesInUseUntilCleared) {
    GroomSession session(groomOf(chainText()));
    session.setScalp(sessiontest::squareScalp());
    EXPECT_EQ(session.evaluateFrame({}).partLines, nullptr);

    auto parts = std::make_shared<PartSet>();
    parts->parts.push_back({"p", {{0, 0.2f, 0.2f}, {0, 0.5f, 0.2f}, {1, 0.3f, 0.3f}}});
    // The stroke's part set takes effect at the next evaluation; the stored part data is not
    // touched.
    session.setStrokePartsAndFlow(parts, nullptr);
    const auto& shown = session.evaluateFrame({});
    ASSERT_NE(shown.partLines, nullptr);
    EXPECT_EQ(shown.partLines->names.size(), 1u);

    // Null for both ends the preview, and the stored parts are used again.
    session.setStrokePartsAndFlow(nullptr, nullptr);
    EXPECT_EQ(session.evaluateFrame({}).partLines, nullptr) << "the stored parts are empty";
}

TEST(GroomSessionStrokes, StrokeDensityOneKeepsTheStrokeOnTheLiveGraph) {
    GroomSession session(groomOf(chainText()));
    session.setStrokeActive(true);
    EvaluationRequest request;
    // At density 1 the stroke evaluates the live graph itself and no preview graph is made.
    request.strokeDensity = 1.0f;
    session.evaluateFrame(request);
    EXPECT_EQ(session.previewGraph(), nullptr);
    EXPECT_GT(session.liveGraph()->graph.nodeEvaluations, 0u);

    // Lowering the density within the same stroke brings in a second graph, with an evaluation
    // counter of its own.
    request.strokeDensity = 0.5f;
    session.evaluateFrame(request);
    ASSERT_NE(session.previewGraph(), nullptr);
    EXPECT_GT(session.previewGraph()->graph.nodeEvaluations, 0u);
}

// A stroke's commit copies every large array of the live graph its nodes write again; one
// spare each is faulted in while the stroke runs, and those the commit left go once it ran.
TEST(GroomSessionStrokes, AStrokeKeepsASpareOfEachLargeArrayUntilItsCommitRan) {
    detail::ArrayPool<Vec3f>& pool = detail::ArrayPool<Vec3f>::instance();
    // The pool is one object for the whole process, so spares kept from earlier work would be
    // counted in the totals below.
    pool.releaseSpare();
    // Two points a strand: 12 MB of points in "a" and in "b" each, past the pool's threshold.
    constexpr std::size_t strands = 500000;
    GroomSession session(groomOf(chainText(R"({"count":500000})", 1.0)));
    // Fills the live graph first, so that its nodes hold the large arrays whose sizes the spares
    // have to match.
    session.evaluateFrame({});
    const uint64_t arrayBytes = 2 * strands * sizeof(Vec3f);

    session.setStrokeActive(true);
    // Made on a thread of their own: waited for, not timed.
    for (int wait = 0; wait < 6000 && pool.spareBytes() < 2 * arrayBytes; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Two spares are expected, one for "a" and one for "b": 2 x 12,000,000 = 24,000,000 bytes. The
    // wait above gives up after 6000 x 10 ms, about a minute, and this line then reports the
    // shortfall.
    EXPECT_EQ(pool.spareBytes(), 2 * arrayBytes);

    session.setStrokeActive(false);
    // This first evaluation after the stroke's end is the commit. The spares are checked after it,
    // not after setStrokeActive(false), because the commit is what uses them.
    session.evaluateFrame({});
    EXPECT_EQ(pool.spareBytes(), 0u);
}

} // namespace
} // namespace velloran
