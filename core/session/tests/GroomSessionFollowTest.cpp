/*
 * Raises and lowers a unit-square scalp under a GroomSession and checks when the session follows
 * it, that is, when it runs the graph on the scalp's rest pose instead of the posed one. The tests
 * change an input, call evaluateFrame, and then read the following state, the rest scalp or the
 * published graph inputs, since evaluation brings these up to date. Reuse is checked by comparing
 * shared pointers: equal means kept, different means made anew. The later tests check that a
 * separate rest evaluation for instances starts from the same rest pose as the live graph and the
 * follow carry.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "graph/FollowCarry.h"
#include "graph/GraphInputs.h"
#include "guides/FlowField.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "session/EvaluationRequest.h"
#include "session/EvaluationResult.h"
#include "strands/InstanceSet.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

using sessiontest::chainText;
using sessiontest::groomOf;
using sessiontest::squareScalp;

// Compared as a whole string with the session's messages, so it must match their wording exactly.
// A mismatch would make the count 0, which fails the tests that expect one notice but goes
// unnoticed in those that expect none.
constexpr const char* kNoRestPose =
    "followScalp: the scalp has no rest pose (give the groom a rest mesh); the groom evaluates "
    "on the scalp as it is";

// The unit square at height z whose rest pose lies at height 0.
std::shared_ptr<ScalpMesh> raisedScalp(float z) {
    // Both squares come from the same builder, so rest points and points pair up one for one. With
    // z = 0 the two are equal, which is how the tests make a scalp at rest; with z = 1 each point
    // lies 1 above its rest point.
    auto scalp = squareScalp(z);
    scalp->setRestPoints(squareScalp(0.0f)->points());
    return scalp;
}

// Counts within one result, so a notice given twice in one evaluation would show as 2. A message
// with this text that is flagged as an error does not count.
int restPoseNotices(const EvaluationResult& result) {
    return static_cast<int>(
        std::count_if(result.messages.begin(), result.messages.end(),
                      [](const SessionMessage& m) { return m.text == kNoRestPose && !m.error; }));
}

// Sets the wish to follow; whether the session does so still depends on the scalp, which needs a
// rest pose that differs from its points.
GroomData followingGroom(std::shared_ptr<ScalpMesh> scalp) {
    GroomData groom = groomOf(chainText());
    groom.followScalp = true;
    groom.scalp = std::move(scalp);
    return groom;
}

TEST(GroomSessionFollow, AScalpWithoutRestPoseIsNotedOnceUntilOneWithRestIsSeen) {
    GroomSession session(followingGroom(squareScalp(1.0f)));
    EXPECT_EQ(restPoseNotices(session.evaluateFrame({})), 1);
    EXPECT_FALSE(session.following());
    EXPECT_EQ(restPoseNotices(session.evaluateFrame({})), 0);

    // Seeing a scalp with a rest pose arms the notice again, which is why the plain square set
    // afterwards is reported a second time.
    session.setScalp(raisedScalp(1.0f));
    EXPECT_EQ(restPoseNotices(session.evaluateFrame({})), 0);
    EXPECT_TRUE(session.following());
    session.setScalp(squareScalp(2.0f));
    EXPECT_EQ(restPoseNotices(session.evaluateFrame({})), 1) << "told again";
    EXPECT_FALSE(session.following());

    // The new scalp again lacks a rest pose, so switching the wish off is what has to keep the
    // notice away.
    session.setFollowScalp(false);
    session.setScalp(squareScalp(3.0f));
    EXPECT_EQ(restPoseNotices(session.evaluateFrame({})), 0) << "following is not wanted";
}

TEST(GroomSessionFollow, AScalpAtRestIsEvaluatedAsItIsAndKeepsTheRestSide) {
    GroomSession session(followingGroom(raisedScalp(0.0f)));
    session.evaluateFrame({});
    EXPECT_FALSE(session.following());
    EXPECT_EQ(session.followRestScalp(), nullptr) << "nothing built for a scalp at rest";

    session.setScalp(raisedScalp(1.0f));
    session.evaluateFrame({});
    ASSERT_TRUE(session.following());
    // Holding this pointer keeps the rest scalp alive for the whole test, so a rebuilt one could
    // not land at the same address and pass for the old one in the comparisons below.
    const auto rest = session.followRestScalp();
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->points(), squareScalp(0.0f)->points());

    session.setScalp(raisedScalp(0.0f));
    session.evaluateFrame({});
    EXPECT_FALSE(session.following());
    EXPECT_EQ(session.followRestScalp(), rest) << "at rest: the rest side stays";
    // raisedScalp builds a new mesh on each call, so the rest side can't be recognised by the
    // scalp's pointer: it has to be kept because the rest points are equal.
    session.setScalp(raisedScalp(2.0f));
    session.evaluateFrame({});
    EXPECT_TRUE(session.following());
    EXPECT_EQ(session.followRestScalp(), rest) << "the same rest pose is reused";
}

TEST(GroomSessionFollow, WhileFollowingTheGraphSeesTheRestPose) {
    auto scalp = raisedScalp(1.0f);
    auto guides = std::make_shared<GuideSet>();
    // The guide is given on the posed scalp, with its root at z = 1 and its tip at z = 2.
    // Attaching ties it to the surface, and carrying it to the rest pose lowers it by 1, to z = 0
    // and z = 1, with x unchanged.
    guides->addGuide(7, {{0.25f, 0.25f, 1.0f}, {0.25f, 0.25f, 2.0f}});
    guides->attachToScalp(*scalp);
    GroomData groom = followingGroom(scalp);
    groom.guides = guides;
    GroomSession session(std::move(groom));
    session.evaluateFrame({});
    ASSERT_TRUE(session.following());

    GraphInputs inputs;
    session.setGraphInputs(inputs);
    ASSERT_NE(inputs.find("scalp"), nullptr);
    // Pointer equality: the graph gets the session's own rest scalp, not an equal copy.
    EXPECT_EQ(sharedInput<ScalpMesh>(inputs.find("scalp")->value), session.followRestScalp());
    ASSERT_NE(inputs.find("guides"), nullptr);
    const auto restGuides = sharedInput<GuideSet>(inputs.find("guides")->value);
    ASSERT_NE(restGuides, nullptr);
    ASSERT_EQ(restGuides->guides.size(), 1u);
    const auto& points = restGuides->guides[0].points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].z, 0.0f, 1e-5f) << "carried down with the scalp";
    EXPECT_NEAR(points[1].z, 1.0f, 1e-5f);
    EXPECT_NEAR(points[0].x, 0.25f, 1e-5f);

    // Nothing moved: the carried guides are the same object.
    session.evaluateFrame({});
    GraphInputs again;
    session.setGraphInputs(again);
    EXPECT_EQ(sharedInput<GuideSet>(again.find("guides")->value), restGuides);
}

// Fills new inputs on each call, so it shows what the session would publish now. Returns null when
// no hierarchy is published, which lets callers assert on it.
std::shared_ptr<const GuideHierarchy> hierarchyInput(const GroomSession& session) {
    GraphInputs inputs;
    session.setGraphInputs(inputs);
    const GraphInputs::Entry* entry = inputs.find("hierarchy");
    return entry ? sharedInput<GuideHierarchy>(entry->value) : nullptr;
}

TEST(GroomSessionFollow, TheRestHierarchyIsKeptAcrossPosesOfOneRestPose) {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    hierarchy->addGuide(hierarchy->addGroup("g", 0), {{0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 1.0f}},
                        TubeSpec{});
    GroomData groom = followingGroom(raisedScalp(1.0f));
    GroomSession session(std::move(groom));
    session.setHierarchy(hierarchy);
    session.evaluateFrame({});
    ASSERT_TRUE(session.following());
    const auto rested = hierarchyInput(session);
    ASSERT_NE(rested, nullptr);
    EXPECT_NE(rested, session.activeHierarchy()) << "the rest pose's, not the moving scalp's";

    // Only the posed points change here; the rest points stay at height 0, so the rested hierarchy
    // is still valid.
    session.setScalp(raisedScalp(2.0f));
    session.evaluateFrame({});
    EXPECT_EQ(hierarchyInput(session), rested) << "another pose of the same rest pose";

    // A running stroke's hierarchy is carried to the rest pose at every evaluation.
    session.setEditedHierarchy(hierarchy, false);
    session.evaluateFrame({});
    const auto carried = hierarchyInput(session);
    ASSERT_NE(carried, nullptr);
    EXPECT_NE(carried, rested);
    EXPECT_NE(carried, hierarchy);
    session.evaluateFrame({});
    // The earlier result is still held in carried, so the new object can't reuse its address and
    // the inequality is reliable.
    EXPECT_NE(hierarchyInput(session), carried);

    session.setEditedHierarchy(nullptr, false);
    // The copy has the same guides as before but is another object, and that alone must lead to a
    // new rest hierarchy.
    session.setHierarchy(std::make_shared<GuideHierarchy>(*hierarchy));
    session.evaluateFrame({});
    EXPECT_NE(hierarchyInput(session), rested) << "a new hierarchy is rested again";
}

// A groom whose one strand stands on the first point of its piece "leg" (of the main scalp while
// there is none) and carries an instance fitted to it.
GroomData fittedGroom(std::shared_ptr<ScalpMesh> scalp) {
    GroomData groom = followingGroom(std::move(scalp));
    groom.graph = sessiontest::graphText(
        R"([{"name":"f","type":"SessionTestFitted","params":{"piece":"leg"}}])", "[]", "f");
    return groom;
}

// The fitted instance's rest length, from the rest evaluation, beside the length of the strand the
// follow carry takes from its rest scalp.
struct RestLengths {
    // No length is negative, so -1 marks a value that was not found and makes the comparison fail
    // with a readable number.
    float instance = -1.0f;
    float carried = -1.0f;
};

RestLengths restLengths(const EvaluationResult& result) {
    RestLengths lengths;
    // Without follow strands or instances both lengths stay at -1. Follow strands are expected
    // only when the request sets follow.
    if (!result.follow || !result.follow->strands || !result.strands->instances)
        return lengths;
    lengths.instance = result.strands->instances->specs.at(0).restLength;
    const StrandSet& strands = *result.follow->strands;
    lengths.carried = polylineLength(strands.strandPoints(0), strands.strandPointCount(0));
    return lengths;
}

TEST(GroomSessionFollow, TheRestEvaluationOfInstancesSeesTheRestPoseTheCarryStartsFrom) {
    // The main scalp at z = 0 at rest; "leg" (an extra scalp at rest at z = 5) stands the
    // strand 6 high, the main scalp 1 high.
    const auto renamed = [](std::string name) {
        // Moves the same square at z = 5 between names. Named "leg" it is the piece the strand
        // looks for; named "arm" it is not, and the strand falls back to the main scalp.
        return std::vector<NamedScalp>{{std::move(name), squareScalp(5.0f)}};
    };
    struct Case {
        const char* name;
        std::function<void(GroomSession&)> before; // evaluated with the scalp at rest
        std::function<void(GroomSession&)> moved;  // evaluated with the scalp raised
        float length;
    };
    const std::vector<Case> cases = {
        {"the scalp moved", [](GroomSession&) {}, [](GroomSession&) {}, 1.0f},
        {"the piece renamed at rest", [&](GroomSession& s) { s.setScalps(renamed("arm")); },
         [&](GroomSession& s) { s.setScalps(renamed("leg")); }, 6.0f},
        {"the piece renamed while following", [&](GroomSession& s) { s.setScalps(renamed("arm")); },
         [&](GroomSession& s) {
             // Evaluates once with the scalp already raised, so following has begun with "arm"
             // when the rename comes. In the case before, the rename comes before the first
             // evaluation that follows, so no following state exists yet to go stale.
             s.evaluateFrame({});
             s.setScalps(renamed("leg"));
         },
         6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroomSession session(fittedGroom(raisedScalp(0.0f)));
        c.before(session);
        // Gives the session a result for the scalp at rest first, which the later evaluation must
        // not reuse when the piece has been renamed.
        session.evaluateFrame({});
        ASSERT_FALSE(session.following());
        session.setScalp(raisedScalp(1.0f));
        c.moved(session);
        EvaluationRequest carried;
        // Asks for the follow carry, whose strands restLengths measures.
        carried.follow = true;
        const EvaluationResult& result = session.evaluateFrame(carried);
        ASSERT_TRUE(session.following());
        const RestLengths lengths = restLengths(result);
        // The two lengths come from separate paths. Checking both against 1 or 6 shows that they
        // agree and also which scalp they stood on, where comparing them with each other would
        // miss a shared mistake.
        EXPECT_FLOAT_EQ(lengths.carried, c.length);
        EXPECT_FLOAT_EQ(lengths.instance, c.length);
    }
}

// The rest-pose inputs following publishes to the graph.
sessiontest::SeenRestInputs followInputs(const GroomSession& session) {
    GraphInputs inputs;
    session.setGraphInputs(inputs);
    // An input that is not published gives an empty PortValue instead of a null dereference; the
    // test asserts on the pointers before comparing them.
    const auto value = [&](const char* name) {
        const GraphInputs::Entry* entry = inputs.find(name);
        return entry ? entry->value : PortValue{};
    };
    // Filled by position, so the order must stay that of the struct's fields: hierarchy, parts,
    // flow.
    return {sharedInput<GuideHierarchy>(value("hierarchy")), sharedInput<PartLines>(value("parts")),
            sharedInput<FlowField>(value("flow"))};
}

TEST(GroomSessionFollow, FollowingAndTheRestEvaluationOfInstancesShareOneRestPose) {
    const auto guideAt = [](float x) {
        auto hierarchy = std::make_shared<GuideHierarchy>();
        hierarchy->addGuide(hierarchy->addGroup("g", 0), {{x, 0.25f, 0.0f}, {x, 0.25f, 1.0f}},
                            TubeSpec{});
        return hierarchy;
    };
    const auto partAt = [](double v) {
        return R"({"parts":[{"name":"p","points":[[0,0.2,)" + std::to_string(v) +
               R"(],[0,0.5,0.2],[1,0.3,0.3]]}]})";
    };
    const auto pinAt = [](double u) {
        return R"({"pins":[{"face":1,"u":)" + std::to_string(u) + R"(,"v":0.5,"dir":[1,0,0]}]})";
    };
    // The live graph runs at 1 s, the instances' rest evaluation at 0.
    EvaluationRequest request;
    request.time = 1.0;
    struct Case {
        const char* name;
        std::function<void(GroomSession&)> change;
        // Which of the rest hierarchy, part lines and flow field are made anew.
        bool hierarchy, parts, flow;
    };
    const std::vector<Case> cases = {
        {"nothing", [](GroomSession&) {}, false, false, false},
        {"another pose of the same rest pose",
         [](GroomSession& s) { s.setScalp(raisedScalp(2.0f)); }, false, false, false},
        {"other guides", [&](GroomSession& s) { s.setHierarchy(guideAt(0.75f)); }, true, false,
         false},
        {"other parts", [&](GroomSession& s) { s.setPartData(partAt(0.3)); }, false, true, false},
        {"other flow", [&](GroomSession& s) { s.setFlowData(pinAt(0.5)); }, false, false, true},
        {"another rest pose",
         [](GroomSession& s) {
             // The posed height stays 2, as an earlier case left it, and the rest height goes from
             // 0 to 0.5. Only the rest pose differs, and all three inputs derived from it must be
             // made anew.
             auto scalp = squareScalp(2.0f);
             scalp->setRestPoints(squareScalp(0.5f)->points());
             s.setScalp(scalp);
         },
         true, true, true},
    };
    // One session runs through all the cases, so their changes add up and their order matters:
    // each is judged against the state the case before it left.
    GroomSession session(fittedGroom(raisedScalp(1.0f)));
    session.setHierarchy(guideAt(0.25f));
    session.setPartData(partAt(0.2));
    session.setFlowData(pinAt(0.25));
    session.evaluateFrame(request);
    sessiontest::SeenRestInputs before = followInputs(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(session);
        session.evaluateFrame(request);
        ASSERT_TRUE(session.following());
        const sessiontest::SeenRestInputs followed = followInputs(session);
        ASSERT_NE(followed.hierarchy, nullptr);
        ASSERT_NE(followed.parts, nullptr);
        ASSERT_NE(followed.flow, nullptr);
        // Looks up what the fitted operator saw at time 0. As the live graph runs at 1 s, this
        // can't be the live run's inputs, so equal pointers below mean that both runs share the
        // same objects.
        const sessiontest::SeenRestInputs rested = sessiontest::fittedInputsAt(0.0);
        EXPECT_EQ(rested.hierarchy, followed.hierarchy);
        EXPECT_EQ(rested.parts, followed.parts);
        EXPECT_EQ(rested.flow, followed.flow);
        // Checks both directions: a changed input must give a new object, and an unchanged one
        // must keep its object.
        EXPECT_EQ(followed.hierarchy != before.hierarchy, c.hierarchy);
        EXPECT_EQ(followed.parts != before.parts, c.parts);
        EXPECT_EQ(followed.flow != before.flow, c.flow);
        // Moves the baseline on, and keeps these objects alive so that the next case's pointers
        // can't match by a reused address.
        before = followed;
    }
}

} // namespace
} // namespace velloran
