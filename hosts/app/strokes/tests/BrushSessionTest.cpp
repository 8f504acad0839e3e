/*
 * Checks the calls a viewport makes on a brush session: press, move, release, cancel, level
 * picking, and switching documents or the corrective target. A stroke goes from the session to its
 * tool, which previews on the host's session and on release commits one undo step to the document.
 * The session turns exceptions from these calls into an error text that starts with the name of
 * the failed call, and cancels the live stroke. The tests therefore look at three places after
 * each call: the session's error and messages, the tool's state and the document's undo steps.
 */
#include "app/strokes/BrushSession.h"

#include "brushSessionFixtures.h"
#include "guides/Correctives.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace velloran::app {
namespace {

using brushsessiontest::brushDocument;
using brushsessiontest::BrushSessionFixture;
using brushsessiontest::ScratchFolder;

// Adds to the shared fixture a way to make a stroke fail on demand and one fixed comb path, so
// separate strokes can be compared.
struct BrushSessionCalls : BrushSessionFixture {
    // A texture paint brush whose clock throws "x" once armed, called from every dab that paints.
    bool clockArmed = false;
    void paintTextureWithTrappedClock() {
        tool().settings.setTool("paint");
        tool().settings.paintKind = "texture";
        tool().settings.brush.attribute = "mask";
        tool().settings.radius = 20.0f;
        // The flag is read at each call, so a test can begin a stroke with a harmless clock and
        // make a later dab throw.
        tool().clock = [this]() -> int64_t {
            if (clockArmed)
                throw std::runtime_error("x");
            return 0;
        };
    }
    BrushTool& tool() { return session.tool; }
    // Five moves of 4 pixels to the right of the press point.
    std::vector<PointerPoint> combPath() const {
        // Six points in all: the press point at the tip of guide 1, then x offsets of 4, 8, 12, 16
        // and 20 pixels.
        const QPointF start = tipPoint(1);
        std::vector<PointerPoint> points;
        for (int i = 0; i <= 5; ++i)
            points.push_back(start + QPointF(4.0 * i, 0.0));
        return points;
    }
};

// Of these calls the press is the one whose error is checked; the others answer their neutral
// values, such as -2 for no level picked, and none may need a host.
TEST(BrushSession, WithoutADocumentNothingHappens) {
    BrushSession session;
    EXPECT_FALSE(session.press({10, 10}, 1.0f, 0));
    EXPECT_EQ(session.error, "no groom open to brush");
    session.move({20, 10}, 1.0f);
    EXPECT_EQ(session.release(), StrokeRelease::none);
    EXPECT_EQ(session.pickLevel({10, 10}), -2);
    EXPECT_EQ(session.select({{10, 10}}, SelectMode::replace, true), 0u);
    EXPECT_TRUE(session.takeMessages().empty());
    EXPECT_EQ(session.sculptedGuides(), nullptr);
    EXPECT_EQ(session.host, nullptr);
}

TEST(BrushSession, APressNeedsAViewWithASize) {
    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document = brushDocument(folder);
    BrushSession session;
    session.setDocument(document.get());
    EXPECT_FALSE(session.press({10, 10}, 1.0f, 0)) << "before any setView";
    EXPECT_EQ(session.error, "no view to brush in");
    EXPECT_EQ(session.pickLevel({10, 10}), -2);
    // Width and height are set to zero one at a time, so a check of just one of them would fail
    // here.
    for (const auto& [width, height] : {std::pair{0, 100}, std::pair{100, 0}}) {
        // The same text is still there from the press before; clearing it proves that this press
        // sets it again.
        session.error.clear();
        BrushSessionFixture::viewFrom(session, BrushSessionFixture::downCamera(), width, height);
        EXPECT_FALSE(session.press({10, 10}, 1.0f, 0)) << width << " x " << height;
        EXPECT_EQ(session.error, "no view to brush in");
        EXPECT_EQ(session.pickLevel({10, 10}), -2);
    }
    EXPECT_FALSE(session.tool.active);
}

TEST_F(BrushSessionCalls, AThrowingCallCancelsTheStrokeAndKeepsItsNameAndMessage) {
    paintTextureWithTrappedClock();
    const QPointF centre = widgetPoint({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(session.press(centre, 1.0f, 0)) << session.error;
    ASSERT_TRUE(tool().active);
    clockArmed = true;
    // The press passed with the clock unarmed, so this is the first dab that throws. The error
    // names the call "drag", not "move".
    session.move(centre + QPointF(6, 0), 1.0f);
    EXPECT_EQ(session.error, "drag: x");
    EXPECT_FALSE(tool().active);
    EXPECT_FALSE(tool().painting);
    // The failed move has already cancelled the stroke, so the release that follows from the
    // user's button finds nothing to commit and no undo step appears.
    EXPECT_EQ(session.release(), StrokeRelease::none) << "nothing left to end";
    EXPECT_TRUE(document->undoSteps().empty());

    // A press paints a dab at once, so with the clock still armed it fails itself, answers false
    // and leaves no active stroke.
    EXPECT_FALSE(session.press(centre, 1.0f, 0));
    EXPECT_EQ(session.error, "press: x");
    EXPECT_FALSE(tool().active);

    clockArmed = false;
    tool().settings.setTool("comb");
    tool().settings.radius = 8.0f;
    EXPECT_EQ(session.pickLevel(tipPoint(1)), 0);
    EXPECT_EQ(session.error, "") << "the next successful call clears the error";
}

// Covers the two remaining prefixes, "pick" and "release", with a view ray that throws.
TEST_F(BrushSessionCalls, PickAndReleaseFailuresAreNamedToo) {
    const auto throwingRay = [](float, float, Vec3f*, Vec3f*) -> bool {
        throw std::runtime_error("no ray");
    };
    session.view.customRay = throwingRay;
    EXPECT_EQ(session.pickLevel(tipPoint(1)), -2);
    EXPECT_EQ(session.error, "pick: no ray");

    viewFrom(session, camera, viewSize, viewSize);
    // A Shift press waits; its release is a click, which casts the ray.
    ASSERT_TRUE(session.press(tipPoint(1), 1.0f, strokeModifierFlag | strokeInvertFlag));
    // Set only after the press has succeeded, so that the failure comes from the release and is
    // named after it.
    session.view.customRay = throwingRay;
    EXPECT_EQ(session.release(), StrokeRelease::none);
    EXPECT_EQ(session.error, "release: no ray");
    EXPECT_TRUE(document->undoSteps().empty());
}

TEST_F(BrushSessionCalls, PickTakesTheLevelAndGroupUnderThePointer) {
    tool().settings.radius = 8.0f;
    const std::shared_ptr<const GuideHierarchy> guides = document->session().currentHierarchy();
    for (const HierarchyGuide& guide : guides->guides) {
        const int level = guides->groupLevel(guide.group);
        // The last point of a guide is its tip. Picking there answers the level of the guide's
        // group and also writes that level and the group's name into the brush settings.
        EXPECT_EQ(session.pickLevel(widgetPoint(guide.points.back())), level) << guide.id;
        EXPECT_EQ(tool().settings.brush.level, level);
        EXPECT_EQ(tool().settings.brush.group, guides->group(guide.group)->name);
    }
    EXPECT_EQ(session.pickLevel({2, 2}), -2) << "nothing in the corner";
}

TEST_F(BrushSessionCalls, AStrokeIsOneUndoStepAndACancelledOneNone) {
    const std::vector<PointerPoint> path = combPath();
    // Kept to compare with the second document later: both come from brushDocument, so their guide
    // text starts out the same.
    const std::string before = guideText();
    ASSERT_TRUE(session.press(path.front(), 1.0f, 0)) << session.error;
    for (std::size_t i = 1; i < path.size(); ++i)
        session.move(path[i], 1.0f);
    EXPECT_EQ(session.release(), StrokeRelease::stroke);
    EXPECT_EQ(session.error, "");
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo comb stroke");
    const std::string combed = guideText();
    EXPECT_NE(combed, before);

    ScratchFolder otherFolder;
    std::unique_ptr<GroomDocument> other = brushDocument(otherFolder);
    session.setDocument(other.get());
    ASSERT_TRUE(session.press(path.front(), 1.0f, 0));
    session.move(path[1], 1.0f);
    session.move(path[2], 1.0f);
    session.cancelStroke();
    EXPECT_FALSE(tool().active);
    EXPECT_EQ(session.release(), StrokeRelease::none);
    EXPECT_TRUE(other->undoSteps().empty());
    // The preview of a cancelled stroke must leave no trace in the stored guide data.
    EXPECT_EQ(other->sectionText(StrokeSection::guideData), before);

    EXPECT_TRUE(session.strokeAlong(path, 1.0f, 0));
    ASSERT_EQ(other->undoSteps().size(), 1u);
    // strokeAlong on the same path gives the very text that the separate press, moves and release
    // gave on the first document.
    EXPECT_EQ(other->sectionText(StrokeSection::guideData), combed) << "the same stroke";
    // False means that no stroke was recorded, for an empty path as for one in the empty corner
    // that touches no guide; the undo count stays at 1.
    EXPECT_FALSE(session.strokeAlong({}, 1.0f, 0));
    EXPECT_FALSE(session.strokeAlong({{2, 2}, {6, 2}}, 1.0f, 0)) << "a stroke changing nothing";
    EXPECT_EQ(other->undoSteps().size(), 1u);
}

TEST_F(BrushSessionCalls, AnotherDocumentCancelsTheLiveStrokeThroughTheOldHost) {
    ASSERT_TRUE(session.press(tipPoint(1), 1.0f, 0));
    ASSERT_NE(document->session().editedHierarchy(), nullptr) << "the stroke's preview";
    // A leftover error, planted to show that switching documents clears it.
    session.error = "an old failure";
    ScratchFolder otherFolder;
    std::unique_ptr<GroomDocument> other = brushDocument(otherFolder);
    session.setDocument(other.get());
    EXPECT_FALSE(tool().active);
    // The preview lives in the old document's session, so the cancel has to go through the old
    // host before it is replaced; otherwise the edited hierarchy would remain there.
    EXPECT_EQ(document->session().editedHierarchy(), nullptr) << "cancelled on the old host";
    EXPECT_EQ(session.error, "");
    EXPECT_EQ(&session.host->document, other.get());
    EXPECT_TRUE(document->undoSteps().empty());
    session.setDocument(nullptr);
    EXPECT_EQ(session.host, nullptr);
}

TEST_F(BrushSessionCalls, ToolMessagesAreTakenOnce) {
    tool().settings.setTool("paint");
    tool().settings.paintKind = "vertices";
    tool().settings.brush.attribute = "";
    // The press answers true even though the tool had no map to paint. The refusal reaches the
    // caller as a message, and taking the messages empties the list.
    EXPECT_TRUE(session.press(tipPoint(1), 1.0f, 0)) << "the tool's own answer is not used";
    EXPECT_EQ(session.takeMessages(),
              (std::vector<std::string>{"Velloran paint: pick a map to paint (Maps > Paint)"}));
    EXPECT_TRUE(session.takeMessages().empty());
    EXPECT_EQ(session.sculptedGuides(), session.host->sculptedGuides());
}

TEST_F(BrushSessionCalls, TheCorrectiveTargetNeedsALayerAndReachesEveryNewHost) {
    // Asking for the target with an empty layer leaves it off, in the session and in the host.
    session.setCorrectiveTarget(true, 0.5, 12, "");
    EXPECT_FALSE(session.correctiveOn);
    EXPECT_FALSE(session.host->shotMode());

    session.setCorrectiveTarget(true, 0.5, 12, "layer");
    ScratchFolder otherFolder;
    std::unique_ptr<GroomDocument> other = brushDocument(otherFolder);
    // The new host is made after the target was set, so the session has to remember time 0.5,
    // frame 12 and the layer and hand them on.
    session.setDocument(other.get());
    EXPECT_TRUE(session.host->shotMode());
    EXPECT_EQ(session.host->shotTime(), 0.5);
    EXPECT_EQ(session.host->shotFrame(), 12);
    EXPECT_EQ(session.host->sectionText(StrokeSection::shotLayer), "layer");

    // Switching off also forgets the layer, although a layer name is passed along.
    session.setCorrectiveTarget(false, 1.0, 24, "layer");
    EXPECT_FALSE(session.host->shotMode());
    EXPECT_EQ(session.correctiveLayer, "");
    EXPECT_EQ(session.host->sectionText(StrokeSection::shotLayer), "");
}

TEST_F(BrushSessionCalls, AShotSculptNamesItsLayerForTheNextShotsAndLeavesTheSculptNode) {
    // Set on the host directly, because setCorrectiveTarget leaves the target off when the layer
    // is empty, and the empty layer is the case wanted here.
    session.host->setShot(true, 0.5, 12, "");
    ASSERT_TRUE(session.strokeAlong(combPath(), 1.0f, 0)) << session.error;
    ASSERT_EQ(document->undoSteps().size(), 1u);
    // The stroke made a layer named after frame 12, and the host's commit took the name from the
    // edit's shot layer section. The document's own shotLayer() stays empty, as it is a separate
    // value.
    EXPECT_EQ(session.host->sectionText(StrokeSection::shotLayer), "shot12");
    EXPECT_EQ(document->shotLayer(), "") << "no Sculpt node named after the shot";

    const std::string oneShot = document->sectionText(StrokeSection::correctiveData);
    std::vector<PointerPoint> back = combPath();
    std::reverse(back.begin(), back.end());
    // The second stroke runs the path backward so that it has something to change; it must go into
    // "shot12" and not make a second layer.
    ASSERT_TRUE(session.strokeAlong(back, 1.0f, 0)) << session.error;
    EXPECT_EQ(session.takeMessages(), std::vector<std::string>{});
    ASSERT_EQ(document->undoSteps().size(), 2u) << "the next shot records too";
    const Correctives correctives =
        Correctives::fromJson(document->sectionText(StrokeSection::correctiveData));
    ASSERT_EQ(correctives.layers.size(), 1u) << "into the same layer";
    EXPECT_EQ(correctives.layers[0].name, "shot12");
    EXPECT_NE(document->sectionText(StrokeSection::correctiveData), oneShot);

    // An empty answer means the undo succeeded. It takes back the second shot alone, so the
    // corrective data equals the text saved after the first.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->sectionText(StrokeSection::correctiveData), oneShot);
    EXPECT_EQ(document->shotLayer(), "");
}

} // namespace
} // namespace velloran::app
