/*
 * Tests the document's small setters: bypass, node position, scalp following, scale mode and
 * reference, shot layer, selection and paint target. They differ in what they leave behind, and
 * that is what is checked: an undo step, the modified flag alone, or neither. A table of cases
 * runs them against the fox groom, and the tests after it look closer at single setters and at
 * what reaches the session. Setters that return nothing are wrapped by quiet to fit the table.
 */
#include "app/document/GroomDocument.h"

#include "foxGroom.h"
#include "mesh/ScalpMesh.h"
#include "refusalProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;

// A setter that answers nothing, as a command of the table.
std::function<std::string(GroomDocument&)> quiet(std::function<void(GroomDocument&)> setter) {
    // The setter is moved into the returned function, which then owns it and can outlive the
    // caller's argument. The empty string it answers reads as success, as with the other commands.
    return [setter = std::move(setter)](GroomDocument& document) {
        setter(document);
        return std::string();
    };
}

TEST(GroomDocumentStateSetters, OnlyTheBypassIsAStepAndViewStateLeavesModifiedAlone) {
    using D = GroomDocument;
    // Names the last field of a row. It is given where a setter marks the document as modified
    // without adding an undo step.
    const bool modifies = true;
    // A row holds a label, the command, the expected answer and the expected step. Setting a value
    // that is already in force changes nothing, with one exception: equal markers still modify the
    // document, while equal references do not.
    expectFoxCases({
        {"bypass as it is", [](D& d) { return d.setBypass("noise", false); }, "", ""},
        {"bypass", [](D& d) { return d.setBypass("noise", true); }, "", "noise.bypass"},
        {"bypass unknown", [](D& d) { return d.setBypass("x", true); }, "no node 'x'", ""},
        {"bypass refused",
         [](D& d) {
             // Lives inside the command, so the limit covers this one call and is lifted before
             // the next row runs.
             ScopedRefusalLimit refusing(0.25);
             return d.setBypass("noise", true);
         },
         refusalMessage, ""},
        {"position", quiet([](D& d) { d.setNodePosition("noise", 1.0f, 2.0f); }), "", "", modifies},
        {"position unknown", quiet([](D& d) { d.setNodePosition("x", 1.0f, 2.0f); }), "", ""},
        {"follow", quiet([](D& d) { d.setFollowScalp(true); }), "", "", modifies},
        {"follow as it is", quiet([](D& d) { d.setFollowScalp(false); }), "", ""},
        {"scale mode", quiet([](D& d) { d.setScaleMode(ScaleMode::off); }), "", "", modifies},
        {"scale mode as it is", quiet([](D& d) { d.setScaleMode(ScaleMode::area); }), "", ""},
        {"scale reference as it is", quiet([](D& d) { d.setScaleReference(); }), "", ""},
        {"equal markers", quiet([](D& d) { d.setMarkers(d.markers()); }), "", "", modifies},
        {"references as they are", quiet([](D& d) { d.setReferences(d.references()); }), "", ""},
        {"hidden group", quiet([](D& d) { d.setGroupHidden("main", true); }), "", ""},
        {"shot layer", quiet([](D& d) { d.setShotLayer("sculptA"); }), "", ""},
        {"selection", quiet([](D& d) {
             d.setSelection({2, 1});
         }),
         "", ""},
        {"paint target", quiet([](D& d) { d.setPaintTarget("density", "g"); }), "", ""},
    });
}

TEST(GroomDocumentStateSetters, ABypassStepIsUndoneAndRedone) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    ASSERT_EQ(document->setBypass("noise", true), "");
    EXPECT_EQ((*document->node("noise"))["bypass"], true);
    // These arguments give the same compact text as a plain dump, so the session's graph is
    // compared character by character with the document's.
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    ASSERT_EQ(document->undo(), "");
    // Undo brings back the stored false; the key is still there and not just missing.
    EXPECT_EQ((*document->node("noise"))["bypass"], false);
    EXPECT_EQ(document->redoText(), "Redo noise.bypass");
    ASSERT_EQ(document->redo(), "");
    EXPECT_EQ((*document->node("noise"))["bypass"], true);
}

TEST(GroomDocumentStateSetters, APositionIsXAndYAloneWithoutAStep) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float x;
        float y;
        json ui;
    } cases[] = {
        {1.5f, -2.0f, {{"x", 1.5}, {"y", -2.0}}},
        {nan, 3.0f, {{"x", 0.0}, {"y", 3.0}}},
        {4.0f, -infinity, {{"x", 4.0}, {"y", 0.0}}},
    };
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    // Captured before the loop, to show at the end that neither the moves nor the planted ui
    // values got through to the session.
    const std::string session = sessionGraph(*document);
    for (const auto& c : cases) {
        (*document->node("noise"))["ui"] = {{"x", 9.0}, {"y", 9.0}, {"collapsed", true}};
        // The ui object planted above holds a collapsed flag and is replaced as a whole, so only x
        // and y remain. A coordinate that is not finite becomes 0 by itself: NaN and 3 give 0 and
        // 3, and 4 with minus infinity gives 4 and 0. JSON has no way to write NaN or infinity.
        document->setNodePosition("noise", c.x, c.y);
        EXPECT_EQ((*document->node("noise"))["ui"], c.ui) << c.x << ", " << c.y;
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(document->nodePosition("noise", &x, &y));
        EXPECT_EQ(x, c.ui["x"].get<float>());
    }
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(sessionGraph(*document), session) << "a canvas position never reaches the session";
}

TEST(GroomDocumentStateSetters, SelectionsAndPaintTargets) {
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(gridScalp(4), "fox.obj");
    document->setSelection({1, 2});
    // The revision rises only when the selection really changes. The order of the guides counts:
    // {1, 2} again leaves it alone, while {2, 1} raises it by one.
    const uint64_t revision = document->selectionRevision;
    document->setSelection({1, 2});
    EXPECT_EQ(document->selectionRevision, revision);
    document->setSelection({2, 1});
    EXPECT_EQ(document->selectionRevision, revision + 1);
    EXPECT_EQ(document->selectedGuides, (std::vector<uint64_t>{2, 1}));
    // An empty channel is stored as rgb, so readers of paintChannel find a usable name.
    document->setPaintTarget("m", "");
    EXPECT_EQ(document->paintMap, "m");
    EXPECT_EQ(document->paintChannel, "rgb");
    document->setShotLayer("sculpt");
    EXPECT_EQ(document->shotLayer(), "sculpt");
    EXPECT_EQ(document->session().shotLayer(), "sculpt");
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocumentStateSetters, SettingsReachTheSession) {
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(gridScalp(4), "fox.obj");
    GroomSession& session = document->session();
    document->setFollowScalp(true);
    EXPECT_TRUE(session.groom().followScalp);
    EXPECT_TRUE(document->modified);
    // Cleared so that the flag seen below comes from the scale mode and not from following the
    // scalp.
    document->modified = false;
    document->setScaleMode(ScaleMode::transform);
    EXPECT_EQ(session.groom().scaleSource, ScaleMode::transform);
    EXPECT_TRUE(document->modified);
}

TEST(GroomDocumentStateSetters, TheScaleReferenceIsTheAreaWhenItDiffersFromTheOneInForce) {
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(gridScalp(4), "fox.obj");
    GroomSession& session = document->session();
    // A stored reference of 0 means that there is none, and the first scalp's area is used in its
    // place.
    ASSERT_EQ(session.groom().scaleReference, 0.0);
    ASSERT_GT(session.scalpArea(), 0.0);
    ASSERT_EQ(session.firstScalpArea(), session.scalpArea());
    // No stored reference: the first area is the one in force, and it is the area.
    document->setScaleReference();
    EXPECT_EQ(session.groom().scaleReference, 0.0);
    EXPECT_FALSE(document->modified);

    // The new scalp goes to the session directly. Its area is 4 and the factor 2, which fits a
    // ratio of lengths: the square root of the area ratio.
    session.setScalp(gridScalp(4, 2.0f));
    ASSERT_NEAR(session.scalpArea(), 4.0, 1e-6);
    ASSERT_NEAR(session.scaleFactor(), 2.0, 1e-6);
    document->setScaleReference();
    // The reference takes the very value of the area, so the ratio is exactly 1 and both checks
    // can do without a tolerance.
    EXPECT_EQ(session.groom().scaleReference, session.scalpArea());
    EXPECT_EQ(session.scaleFactor(), 1.0) << "the groom keeps its sizes on this scalp";
    EXPECT_TRUE(document->modified);

    document->modified = false;
    // The same call with the same scalp has nothing left to change and must not mark the document
    // again.
    document->setScaleReference();
    EXPECT_FALSE(document->modified) << "the stored reference is the area";
}

TEST(GroomDocumentStateSetters, AScalpWithoutAreaSetsNoReference) {
    // Three points on one line make a triangle with an area of 0. As 0 stands for no reference,
    // and would be a divisor of 0 in a ratio, the setter has to leave everything as it is.
    auto flat = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                                            std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(flat, "flat.obj");
    ASSERT_EQ(document->session().scalpArea(), 0.0);
    document->setScaleReference();
    EXPECT_EQ(document->session().groom().scaleReference, 0.0);
    EXPECT_FALSE(document->modified);
}

} // namespace
} // namespace velloran::app
