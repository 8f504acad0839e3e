/*
 * Checks how a GroomSession turns a groom's scalp, extra scalps, maps, guides, parts, correctives
 * and controls into the inputs its graph reads. Inputs derived from the scalp or the time are
 * brought up to date by evaluateFrame or by prepareInputs, which needs no graph run, and
 * setGraphInputs then publishes them by name. Many checks compare shared pointers, because a kept
 * object tells that nothing changed and a new one that something did. Others cover the topology
 * warning and whether the groom depends on time.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "graph/GraphInputs.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::squareScalp;

// Matched as a whole string against the result's warnings, so it has to follow the session's
// wording exactly.
constexpr const char* kTopologyWarning =
    "the scalp's vertex order or triangles differ from the groom's: strands are rooted again by "
    "position";

GroomData groomOnSquare() {
    GroomData groom = sessiontest::groomOf(chainText());
    groom.scalp = squareScalp();
    return groom;
}

// Looks at one result, so the count tells both that the warning is there and that it is given once
// per evaluation.
std::size_t topologyWarnings(const EvaluationResult& result) {
    return static_cast<std::size_t>(
        std::count(result.warnings.begin(), result.warnings.end(), kTopologyWarning));
}

// The same square with its two triangles listed the other way round.
std::shared_ptr<ScalpMesh> reorderedSquare() {
    // The corner points stay where they are, so the order of the triangles is the only thing that
    // can set off the topology warning.
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 3}, {0, 1, 2}});
}

TEST(GroomSessionInputs, WithoutExtraScalpsTheGraphSeesTheGroomScalpItself) {
    GroomSession session(groomOnSquare());
    const EvaluationResult& result = session.evaluateFrame({});
    // Pointer equality: with no extra scalps, maps or subdivision, the groom's mesh is passed on
    // without a copy.
    EXPECT_EQ(result.scalp, session.groom().scalp);
    EXPECT_EQ(result.groomScalp, session.groom().scalp);
}

TEST(GroomSessionInputs, ExtraScalpsJoinOnceAndFollowTheMainScalpsNewPoints) {
    GroomData groom = groomOnSquare();
    groom.scalps = {{"arm", squareScalp(5.0f)}};
    GroomSession session(std::move(groom));
    const auto joined = session.evaluateFrame({}).scalp;
    ASSERT_NE(joined, nullptr);
    // The main square's 4 points come first and the 4 of "arm" follow, so index 0 is a main point
    // and index 4 the first point of "arm".
    ASSERT_EQ(joined->points().size(), 8u);
    ASSERT_NE(joined->piece("arm"), nullptr);
    EXPECT_EQ(session.evaluateFrame({}).scalp, joined) << "nothing changed: the same join";

    // withPoints keeps the triangles and changes only positions, as an animated scalp does. The
    // join must be a new object with the same topology, its main part at z = 1 and "arm" still at
    // z = 5.
    session.setScalp(std::make_shared<ScalpMesh>(
        session.groom().scalp->withPoints({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}})));
    const auto moved = session.evaluateFrame({}).scalp;
    ASSERT_NE(moved, joined);
    EXPECT_TRUE(moved->sameTopology(*joined));
    EXPECT_EQ(moved->points()[0].z, 1.0f);
    EXPECT_EQ(moved->points()[4].z, 5.0f);
}

TEST(GroomSessionInputs, AnAnimatedScalpKeepsItsMapsThroughNewPoints) {
    GroomSession session(groomOnSquare());
    // One channel on vertices needs one value for each of the square's 4 points. Adding a map
    // makes groomScalp() return another object than the groom's own scalp.
    session.setScalpMapsText(
        R"({"density":{"kind":"vertices","channels":1,"values":[0.1,0.2,0.3,0.4]}})");
    const auto first = session.groomScalp();
    ASSERT_NE(first, session.groom().scalp);
    ASSERT_TRUE(first->hasColorSet("density"));

    auto moved = std::make_shared<ScalpMesh>(
        session.groom().scalp->withPoints({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}));
    session.setScalp(moved);
    const auto second = session.groomScalp();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->points(), moved->points());
    ASSERT_NE(second->colorSet("density"), nullptr);
    // Compares the contents, since the map now belongs to another mesh object.
    EXPECT_EQ(*second->colorSet("density"), *first->colorSet("density"));
    EXPECT_EQ(session.groomScalp(), second) << "nothing changed: the same object";
}

TEST(GroomSessionInputs, AnotherTopologyThanTheGroomsWarnsEveryEvaluation) {
    GroomSession session(groomOnSquare());
    const uint64_t recorded = session.groom().scalp->topologyHash();
    // Nothing has been recorded to compare with, so there is no warning; setting the topology to 0
    // further down returns to this state.
    EXPECT_EQ(topologyWarnings(session.evaluateFrame({})), 0u) << "no topology recorded";

    session.setTopology(recorded);
    EXPECT_EQ(topologyWarnings(session.evaluateFrame({})), 0u);
    // The recorded hash is still that of the first square, and the scalp now differs from it until
    // the record or the scalp changes again.
    session.setScalp(reorderedSquare());
    EXPECT_EQ(topologyWarnings(session.evaluateFrame({})), 1u);
    EXPECT_EQ(topologyWarnings(session.evaluateFrame({})), 1u) << "every evaluation";
    session.setTopology(0);
    EXPECT_EQ(topologyWarnings(session.evaluateFrame({})), 0u);
}

TEST(GroomSessionInputs, AScalpNodeAskingForSubdivisionRefinesTheGraphsScalpAndItsInputs) {
    GroomData groom = groomOnSquare();
    groom.graph = sessiontest::graphText(
        R"([{"name":"a","type":"SessionTestStrands"},{"name":"s","type":"Scalp",)"
        R"("params":{"subdivision":"1"}}])",
        "[]", "a");
    auto guides = std::make_shared<GuideSet>();
    // The root is given at z = 0.5, above the square at z = 0, and without a face; preparing the
    // inputs has to attach it.
    guides->addGuide(1, {{0.25f, 0.25f, 0.5f}, {0.25f, 0.25f, 1.5f}});
    groom.guides = guides;
    groom.parts = R"({"parts":[{"name":"p","points":[[0,0.2,0.2],[0,0.5,0.2],[1,0.3,0.3]]}]})";
    GroomSession session(std::move(groom));
    const EvaluationResult& result = session.evaluateFrame({});
    ASSERT_NE(result.scalp, nullptr);
    EXPECT_EQ(result.scalp->refinedLevel(), 1);
    EXPECT_EQ(result.groomScalp, session.groom().scalp) << "no maps: the groom scalp itself";
    // The square has 2 triangles, so more than 2 shows that the mesh was really split and not just
    // marked with a level.
    EXPECT_GT(result.scalp->triangles().size(), 2u);
    ASSERT_NE(result.partLines, nullptr);
    EXPECT_EQ(result.partLines->names.size(), 1u);

    GraphInputs inputs;
    session.setGraphInputs(inputs);
    ASSERT_NE(inputs.find("guides"), nullptr);
    const auto carried = sharedInput<GuideSet>(inputs.find("guides")->value);
    ASSERT_NE(carried, nullptr);
    EXPECT_NE(carried, guides) << "attached to the refined scalp";
    // Face 0 is a valid root, so the check is for 0 or more; a negative face would mean that the
    // guide is not attached.
    EXPECT_GE(carried->guides[0].root.face, 0);
    EXPECT_EQ(session.evaluateFrame({}).scalp, result.scalp) << "kept while nothing changes";
}

TEST(GroomSessionInputs, EmptyPartsAndFlowPublishNoInput) {
    GroomSession session(groomOnSquare());
    std::vector<std::string> warnings;
    std::vector<SessionMessage> messages;
    // Prepares the inputs at time 0 without evaluating the graph, which is enough for
    // setGraphInputs.
    session.prepareInputs(0.0, warnings, messages);
    GraphInputs inputs;
    session.setGraphInputs(inputs);
    EXPECT_EQ(inputs.find("parts"), nullptr);
    EXPECT_EQ(inputs.find("flow"), nullptr);
    ASSERT_NE(inputs.find("scalp"), nullptr);
    EXPECT_EQ(sharedInput<ScalpMesh>(inputs.find("scalp")->value), session.groom().scalp);

    session.setPartData(
        R"({"parts":[{"name":"p","points":[[0,0.2,0.2],[0,0.5,0.2],[1,0.3,0.3]]}]})");
    // Prepared again after the part data changed, because part lines are derived from the scalp
    // and are not published straight from the text.
    session.prepareInputs(0.0, warnings, messages);
    GraphInputs withParts;
    session.setGraphInputs(withParts);
    EXPECT_NE(withParts.find("parts"), nullptr) << "parts: " << session.sectionErrors().size();
}

TEST(GroomSessionInputs, ControlsAndSculptEditsArePublishedByName) {
    GroomSession session(groomOnSquare());
    session.setControls({{"length", 0.5f}});
    session.setSculptData(R"({"s":{"guides":{"1":[0.5,0.1,0,1]}}})");
    // No evaluateFrame or prepareInputs comes first: controls and sculpt edits can be published as
    // soon as they are set.
    GraphInputs inputs;
    session.setGraphInputs(inputs);
    EXPECT_NE(inputs.find("control:length"), nullptr);
    ASSERT_NE(inputs.find("sculpt:s"), nullptr);
    EXPECT_EQ(sharedInput<SculptEdits>(inputs.find("sculpt:s")->value),
              session.sculptNodeEdits("s"));
}

// One guide along z and a corrective layer moving it by x at time 1 (fading over 0.5 s).
void addCorrectedGuide(GroomSession& session, int32_t slot, const std::string& curve) {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    const uint32_t group = hierarchy->addGroup("g", 0);
    hierarchy->addGuide(group, {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}}, {}, 1);
    session.setHierarchy(hierarchy);
    session.setCorrectiveData(R"({"layers":[{"name":"fix","time":1,"slot":)" +
                              std::to_string(slot) + curve +
                              R"(,"offsets":{"1":[0,0,0,1,0,0]}}]})");
}

TEST(GroomSessionInputs, SlotWeightsHoldASlottedLayerAtItsSlotWeight) {
    const std::string animated = R"(,"weightCurve":[[0,0],[1,1]])";
    GroomSession session(groomOnSquare());
    addCorrectedGuide(session, 2, animated);
    // The message is built only when the assertion fails, so the first error is not read from an
    // empty list.
    ASSERT_TRUE(session.sectionErrors().empty()) << session.sectionErrors()[0];
    EXPECT_TRUE(session.readsTime()) << "the weight curve animates";
    // The weight given is for slot 5, while the layer sits in slot 2. Having any slot weights set
    // is enough to take a slotted layer off its curve, even when its own slot is not listed.
    session.setSlotWeights({{5, 0.0f}});
    EXPECT_FALSE(session.readsTime()) << "the slotted layer holds its slot weight";

    // Slot 2 has no weight: it weighs 1 at every time.
    std::vector<std::string> warnings;
    std::vector<SessionMessage> messages;
    // At time 0 the curve would give weight 0 and no offset, so the full offset measured below can
    // only come from the slot weight of 1.
    session.prepareInputs(0.0, warnings, messages);
    const auto active = session.activeHierarchy();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->guide(1), nullptr);
    const auto current = session.currentHierarchy();
    // The last point is the one the layer moves; the distance to the uncorrected guide is the
    // offset's length times its weight, 1 times 1.
    const Vec3f corrected = active->guide(1)->points.back();
    const Vec3f plain = current->guide(1)->points.back();
    EXPECT_NEAR(std::hypot(corrected.x - plain.x, corrected.y - plain.y, corrected.z - plain.z),
                1.0f, 1e-4f)
        << "offset applied at full weight at time 0";

    // Back on its curve, the layer depends on time again.
    session.clearSlotWeights();
    EXPECT_TRUE(session.readsTime());
}

TEST(GroomSessionInputs, TheActiveHierarchyKeepsItsObjectWhileNothingChanges) {
    GroomSession session(groomOnSquare());
    // Without a weight curve the layer still depends on time, through its own time of 1.
    addCorrectedGuide(session, -1, "");
    std::vector<std::string> warnings;
    std::vector<SessionMessage> messages;
    session.prepareInputs(1.0, warnings, messages);
    const auto first = session.activeHierarchy();
    session.prepareInputs(1.0, warnings, messages);
    EXPECT_EQ(session.activeHierarchy(), first);
    // Two seconds past the layer's time its weight differs from that at time 1, so the hierarchy
    // prepared before can't be kept.
    session.prepareInputs(3.0, warnings, messages);
    EXPECT_NE(session.activeHierarchy(), first) << "the correctives read the time";
}

} // namespace
} // namespace velloran
