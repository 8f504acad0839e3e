/*
 * Drives a shown BrushPanel bound to a BrushSession with simulated typing, keys and mouse, and
 * checks both directions: what the rows show of the stored settings, and what a user's edit
 * stores. The fixture holds the session, the panel and a spy on settingsChanged, and its helpers
 * find controls by object name. Most rows are covered by a table of cases that share one panel,
 * each starting from default settings and ending with the spy cleared. Separate tests cover tool
 * tips, a panel without a session, the curve editors, group lists and unfreezing through a
 * document.
 */
#include "app/panels/BrushPanel.h"

#include "app/document/GroomDocument.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/RampEditor.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/tests/qtPrinters.h"
#include "brush/BrushToolSettings.h"
#include "guides/GuideHierarchy.h"
#include "guidesPanelFixtures.h"
#include "session/GroomSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velloran::app::paneltest {
namespace {

using nlohmann::json;

// Members are destroyed in reverse order, so the session declared first outlives the panel that
// was given its address. The spy already listens while the constructor body binds the session, so
// a signal sent by the binding would show up in the first count a test takes.
class BrushPanelTest : public ::testing::Test {
public:
    BrushPanelTest() {
        panel.resize(340, 1400);
        panel.setBrushSession(&session);
        // isVisible() is false for the children of a window that was never shown, so the curve
        // tests depend on this call.
        panel.show();
    }

    // Finds a child by type and object name; a missing one is recorded as a failure that gives the
    // name.
    template <class Widget>
    Widget* control(const char* name) const {
        auto* found = panel.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    BrushToolSettings& settings() { return session.tool.settings; }
    // A value typed into the slider, as a user does.
    void type(const char* slider, double value) {
        ValueSlider* target = control<ValueSlider>(slider);
        target->beginEdit();
        target->setEditText(QString::number(value));
        // An ASSERT returns from this helper alone, so the calling test goes on after a refused
        // value and its own checks report the rest.
        ASSERT_TRUE(target->commitEdit());
    }
    // The combo box's item of that text picked by typing it, as a user does.
    void choose(const char* combo, const QString& text) {
        auto* box = control<QComboBox>(combo);
        ASSERT_GE(box->findText(text), 0) << text.toStdString();
        box->setFocus();
        // A search typed within the interval would go on from the previous one.
        QTest::qWait(QApplication::keyboardInputInterval() + 1);
        QTest::keyClicks(box, text);
        // The keyboard search settles on an item that begins with the letters typed so far, so
        // this confirms that it ended on the wanted one.
        ASSERT_EQ(box->currentText(), text);
    }
    // The check box toggled with the space bar, as a user does.
    void toggle(const char* box) { QTest::keyClick(control<QCheckBox>(box), Qt::Key_Space); }
    // A curve's editor carries the name of its check box with "Curve" appended: "falloffProfile"
    // leads to "falloffProfileCurve".
    RampEditor* editor(const char* key) const {
        return control<RampEditor>((std::string(key) + "Curve").c_str());
    }

    BrushSession session;
    BrushPanel panel;
    QSignalSpy changed{&panel, &BrushPanel::settingsChanged};
};

// What a row shows of a setting stored elsewhere, and what the user's edit of it stores.
struct RowCase {
    // Added to the failure messages, as all the cases run inside a single test.
    const char* name;
    std::function<void(BrushToolSettings&)> stored; // before the refresh
    std::function<void(BrushPanelTest&)> check;     // after it: what the row shows
    std::function<void(BrushPanelTest&)> edit;      // the user's edit; empty for none
    std::function<void(BrushToolSettings&)> verify; // after the edit
    int emits;                                      // settingsChanged from the edit
};

// Runs one case in a fixed order: store, refresh, check, edit, verify. The signals are counted
// twice, 0 after the refresh and c.emits after the edit, so a signal caused by showing a value
// cannot pass for one caused by editing it.
void runRowCase(BrushPanelTest& t, const RowCase& c) {
    // Calling an empty std::function throws, so each optional step is tested before it runs.
    if (c.stored)
        c.stored(t.settings());
    t.panel.refresh();
    EXPECT_EQ(t.changed.count(), 0) << c.name << ": a refresh emits nothing";
    if (c.check)
        c.check(t);
    if (c.edit)
        c.edit(t);
    // Runs for cases without an edit too: there it proves that the refresh left the stored value
    // alone, even where the row shows another one.
    if (c.verify)
        c.verify(t.settings());
    EXPECT_EQ(t.changed.count(), c.emits) << c.name;
    // The spy is shared by the whole table, so the next case has to start from zero.
    t.changed.clear();
}

using BrushPanelRows = BrushPanelTest;

TEST_F(BrushPanelRows, EachRowShowsAndStoresItsSetting) {
    const RowCase cases[] = {
        {"falloff is one minus the hardness", [](BrushToolSettings& s) { s.setHardness(0); },
         [](BrushPanelTest& t) { EXPECT_EQ(t.control<ValueSlider>("falloff")->value(), 1.0); },
         [](BrushPanelTest& t) { t.type("falloff", 0.25); },
         [](BrushToolSettings& s) { EXPECT_FLOAT_EQ(s.brush.falloff.hardness, 0.75f); }, 1},
        {"a radius below the limit shows the limit and stays",
         [](BrushToolSettings& s) { s.radius = 2; },
         [](BrushPanelTest& t) {
             // The 5 is what the slider can show, not what is stored. Were the refresh to write
             // back its rows, the stored 2 would be lost, and the verify step would catch it.
             EXPECT_EQ(t.control<ValueSlider>("radius")->value(), 5.0);
             EXPECT_EQ(t.control<ValueSlider>("radius")->valueText(), "5 px");
         },
         {},
         [](BrushToolSettings& s) { EXPECT_EQ(s.radius, 2.0f); },
         0},
        {"a wide radius widens the soft range", [](BrushToolSettings& s) { s.setRadius(1000); },
         [](BrushPanelTest& t) {
             // Compared with >= so that the panel may leave headroom above the 1000 it has to
             // show.
             EXPECT_GE(t.control<ValueSlider>("radius")->maximum(), 1000.0);
             EXPECT_EQ(t.control<ValueSlider>("radius")->valueText(), "1000 px");
         },
         [](BrushPanelTest& t) { t.type("radius", 80.4); },
         [](BrushToolSettings& s) { EXPECT_FLOAT_EQ(s.radius, 80.4f); }, 1},
        {"Topology stores topology with no axis", [](BrushToolSettings& s) { s.setSymmetry("x"); },
         [](BrushPanelTest& t) {
             EXPECT_EQ(t.control<QComboBox>("symmetry")->currentText(), "World X");
         },
         [](BrushPanelTest& t) { t.choose("symmetry", "Topology"); },
         [](BrushToolSettings& s) {
             // Topology and an axis exclude each other here: the pick must set the flag and also
             // clear the axis that "x" had set, leaving -1.
             EXPECT_TRUE(s.brush.topologySymmetry);
             EXPECT_EQ(s.brush.symmetryAxis, -1);
         },
         1},
        {"a stored topology flag shows Topology whatever the axis",
         [](BrushToolSettings& s) {
             // Written field by field to have the flag and axis 2 set at once. The flag must win
             // in the combo box, and choosing Off must then clear both.
             s.brush.topologySymmetry = true;
             s.brush.symmetryAxis = 2;
         },
         [](BrushPanelTest& t) {
             EXPECT_EQ(t.control<QComboBox>("symmetry")->currentText(), "Topology");
         },
         [](BrushPanelTest& t) { t.choose("symmetry", "Off"); },
         [](BrushToolSettings& s) {
             EXPECT_FALSE(s.brush.topologySymmetry);
             EXPECT_EQ(s.brush.symmetryAxis, -1);
         },
         1},
        {"a level above the spin box shows 7 and stays",
         [](BrushToolSettings& s) { s.brush.level = 9; },
         [](BrushPanelTest& t) { EXPECT_EQ(t.control<QSpinBox>("level")->value(), 7); },
         {},
         [](BrushToolSettings& s) { EXPECT_EQ(s.brush.level, 9); },
         0},
        {"level -1 reads every level", [](BrushToolSettings& s) { s.brush.level = -1; },
         [](BrushPanelTest& t) { EXPECT_EQ(t.control<QSpinBox>("level")->text(), "every level"); },
         [](BrushPanelTest& t) { QTest::keyClick(t.control<QSpinBox>("level"), Qt::Key_Up); },
         [](BrushToolSettings& s) { EXPECT_EQ(s.brush.level, 0); }, 1},
        {"arrows stores an empty sink", [](BrushToolSettings& s) { s.flowSink = "whorlcw"; },
         [](BrushPanelTest& t) {
             // A sink is stored under its item's text, except that "arrows" stands for the empty
             // string.
             EXPECT_EQ(t.control<QComboBox>("flowSink")->currentText(), "whorlcw");
         },
         [](BrushPanelTest& t) { t.choose("flowSink", "arrows"); },
         [](BrushToolSettings& s) { EXPECT_EQ(s.flowSink, ""); }, 1},
        {"an unknown sink shows arrows", [](BrushToolSettings& s) { s.flowSink = "spiral"; },
         [](BrushPanelTest& t) {
             // A name without an item falls back to the first meaning, arrows, for display; the
             // choice below then replaces the unknown name.
             EXPECT_EQ(t.control<QComboBox>("flowSink")->currentText(), "arrows");
         },
         [](BrushPanelTest& t) { t.choose("flowSink", "converge"); },
         [](BrushToolSettings& s) { EXPECT_EQ(s.flowSink, "converge"); }, 1},
        {"a group set by a script is added and chosen",
         [](BrushToolSettings& s) { s.brush.group = "mane"; },
         [](BrushPanelTest& t) {
             // No item had this name beforehand, so the refresh must add one. Text and data are
             // both checked because they can differ: "(by level)" is a label whose choice stores
             // an empty group.
             auto* group = t.control<QComboBox>("group");
             EXPECT_EQ(group->currentText(), "mane");
             EXPECT_EQ(group->currentData().toString(), "mane");
         },
         [](BrushPanelTest& t) { t.choose("group", "(by level)"); },
         [](BrushToolSettings& s) { EXPECT_EQ(s.brush.group, ""); }, 1},
        {"typing into Attribute writes nothing until the field is confirmed",
         {},
         {},
         [](BrushPanelTest& t) {
             QLineEdit* attribute = t.control<QLineEdit>("attribute");
             attribute->setFocus();
             // Selected first, so that the typed text replaces the default "clump" instead of
             // being added to it.
             attribute->selectAll();
             QTest::keyClicks(attribute, "curl");
             // Four letters are typed by now and nothing is stored; the one signal counted at the
             // end therefore comes from Return.
             EXPECT_EQ(t.settings().brush.attribute, "clump");
             EXPECT_EQ(t.changed.count(), 0);
             QTest::keyClick(attribute, Qt::Key_Return);
         },
         [](BrushToolSettings& s) { EXPECT_EQ(s.brush.attribute, "curl"); },
         1},
        {"segments go through the count setter",
         {},
         [](BrushPanelTest& t) { EXPECT_EQ(t.control<QSpinBox>("segments")->value(), 12); },
         [](BrushPanelTest& t) { QTest::keyClick(t.control<QSpinBox>("segments"), Qt::Key_Down); },
         [](BrushToolSettings& s) { EXPECT_EQ(s.newGuides.segments, 11); },
         1},
        {"a target check box stores its flag",
         {},
         [](BrushPanelTest& t) { EXPECT_FALSE(t.control<QCheckBox>("targetParts")->isChecked()); },
         [](BrushPanelTest& t) { t.toggle("targetParts"); },
         [](BrushToolSettings& s) { EXPECT_TRUE(s.targetParts); },
         1},
        {"sculpt density is the session's",
         {},
         [](BrushPanelTest& t) {
             // Needs a tolerance: 0.35 has no exact binary form, and a trip through float shifts
             // it by a little under 1e-8.
             EXPECT_NEAR(t.control<ValueSlider>("sculptDensity")->value(), 0.35, 1e-6);
         },
         [](BrushPanelTest& t) { t.type("sculptDensity", 0.5); },
         [](BrushToolSettings&) {},
         1},
    };
    for (const RowCase& c : cases) {
        // Resets the tool settings only. The panel and the session's sculpt density carry over
        // from case to case.
        settings() = BrushToolSettings();
        runRowCase(*this, c);
    }
    // The density lives in the session and not in BrushToolSettings, so the case's own verify step
    // cannot see it. The typed 0.5 is still there after the loop because the reset leaves it
    // alone.
    EXPECT_FLOAT_EQ(session.sculptDensity, 0.5f);
}

TEST_F(BrushPanelRows, RowsWithoutToolTipsAndTheTipsEndingInTheirKeys) {
    for (const char* name : {"eraseGuides", "eraseParts", "eraseFlow"})
        EXPECT_TRUE(control<QCheckBox>(name)->toolTip().isEmpty()) << name;
    EXPECT_TRUE(control<ValueSlider>("symmetryCenter")->toolTip().isEmpty());
    // The whole text is compared here, including the key in parentheses that closes it.
    EXPECT_EQ(control<ValueSlider>("radius")->toolTip(),
              "The brush circle in pixels (middle-drag sets it too) (B + drag)");
    // Only the ending is compared, so the opening words of this tip can change without failing the
    // test.
    EXPECT_TRUE(control<QComboBox>("symmetry")
                    ->toolTip()
                    .endsWith(" (World X, Y, Z: across the plane where that coordinate is the "
                              "center) (Alt+Shift+X)"));
}

// Builds its own panel, since the fixture's constructor would already have bound a session.
TEST(BrushPanelUnbound, IsDisabledAndWritesNothing) {
    BrushPanel panel;
    QSignalSpy changed(&panel, &BrushPanel::settingsChanged);
    EXPECT_FALSE(panel.isEnabled());
    panel.refresh();
    panel.setGroups({"body"});
    auto* targets = panel.findChild<QCheckBox*>(QStringLiteral("targetFlow"));
    targets->setChecked(true); // as a handler reached anyway would see it
    // click() does nothing on a disabled button, whereas setChecked() changes the box and emits
    // its signal even when disabled. The line above is thus the one that can reach a handler with
    // no session bound.
    panel.findChild<QPushButton*>(QStringLiteral("unfreezeAll"))->click();
    EXPECT_EQ(changed.count(), 0);

    BrushSession session;
    panel.setBrushSession(&session);
    EXPECT_TRUE(panel.isEnabled());
    // The box was checked while no session was bound; binding has to overwrite that with the
    // session's own flag, which is false by default.
    EXPECT_FALSE(targets->isChecked()) << "the refresh shows the session's";
    // The session is declared after the panel and so is destroyed before it; unbinding keeps the
    // panel from holding a dead pointer in between.
    panel.setBrushSession(nullptr);
    EXPECT_FALSE(panel.isEnabled());
    EXPECT_EQ(changed.count(), 0);
}

using BrushPanelCurves = BrushPanelTest;

TEST_F(BrushPanelCurves, CheckingACurveStoresTheEditorsAndUncheckingKeepsItsKeys) {
    RampEditor* curve = editor("falloffProfile");
    EXPECT_FALSE(curve->isVisible());
    toggle("falloffProfile");
    EXPECT_TRUE(curve->isVisible());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_NE(settings().brush.falloff.ramp, nullptr);
    // The first check stores the editor's starting curve: three keys, not linear.
    EXPECT_EQ(settings().brush.falloff.ramp->keys.size(), 3u);
    EXPECT_FALSE(settings().brush.falloff.ramp->linear);
    // The stored text must equal the editor's own JSON exactly, so that the setting and the curve
    // on screen cannot drift apart.
    EXPECT_EQ(settings().falloffProfileText(), curve->value().dump());

    toggle("falloffProfile");
    EXPECT_FALSE(curve->isVisible());
    // Unchecked means an empty text in the settings; the curve itself survives in the editor
    // alone.
    EXPECT_EQ(settings().falloffProfileText(), "");
    EXPECT_EQ(curve->ramp().keys.size(), 3u) << "kept for the next check";
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(BrushPanelCurves, AKeyDragWritesOnlyAtItsEnd) {
    toggle("strengthProfile");
    // Checking the box has already emitted once; cleared so that the counts below belong to the
    // drag.
    changed.clear();
    RampEditor* curve = editor("strengthProfile");
    const std::string before = settings().strengthProfileText();
    const QPoint from = curve->keyPoint(curve->ramp().keys[0]).toPoint();
    // Widget y grows downwards, so this is a drag 20 px up.
    const QPoint to = from + QPoint(0, -20);
    QTest::mousePress(curve, Qt::LeftButton, Qt::NoModifier, from);
    // Had the press missed the key, the checks on the move would pass without any drag, so the
    // test stops here.
    ASSERT_TRUE(curve->dragging());
    // A move inside a drag has no button as its cause but the left one held, hence NoButton
    // followed by LeftButton.
    QMouseEvent move(QEvent::MouseMove, to, curve->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the next two checks see the state after the move
    // and before the release.
    QApplication::sendEvent(curve, &move);
    EXPECT_EQ(settings().strengthProfileText(), before);
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseRelease(curve, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(settings().strengthProfileText(), before);
    EXPECT_EQ(settings().strengthProfileText(), curve->value().dump());
}

TEST_F(BrushPanelCurves, StoredCurvesShowAsTheyAreAndAFlatStrengthIsDropped) {
    // A profile can be written as an object with keys and a linear flag, or as a bare list of
    // keys, which reads as not linear.
    settings().setFalloffProfile(R"({"keys": [[0, 1], [1, 0.5]], "linear": true})");
    settings().setStrengthProfile("[[0, 1], [1, 1]]");
    panel.refresh();
    EXPECT_TRUE(control<QCheckBox>("falloffProfile")->isChecked());
    EXPECT_TRUE(editor("falloffProfile")->isVisible());
    EXPECT_TRUE(editor("falloffProfile")->ramp().linear);
    EXPECT_EQ(editor("falloffProfile")->ramp().keys.size(), 2u);
    EXPECT_FALSE(control<QCheckBox>("strengthProfile")->isChecked()) << "all-1 is none";
    EXPECT_FALSE(editor("strengthProfile")->isVisible());

    // Replaces a linear curve of two keys with a curve of three, so the refresh must reset the
    // linear flag as well as the keys.
    settings().setFalloffProfile("[[0, 1], [0.4, 0.3], [1, 0]]");
    panel.refresh();
    EXPECT_FALSE(editor("falloffProfile")->ramp().linear);
    EXPECT_EQ(editor("falloffProfile")->ramp().keys.size(), 3u);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(BrushPanelCurves, GroupListsKeepTheChosenGroupOrGoBackToLevels) {
    panel.setGroups({"body", "tail"});
    choose("group", "tail");
    EXPECT_EQ(settings().brush.group, "tail");
    changed.clear();
    // "tail" moves from second to first place in the list, so the choice survives only if it is
    // kept by name and not by position.
    panel.setGroups({"tail", "mane", "body"});
    EXPECT_EQ(control<QComboBox>("group")->currentText(), "tail");
    EXPECT_EQ(settings().brush.group, "tail");
    panel.setGroups({"body"});
    EXPECT_EQ(control<QComboBox>("group")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>("group")->currentText(), "(by level)");
    EXPECT_EQ(settings().brush.group, "");
    // The stored group did change just now, but through setGroups and not by a user's edit, so no
    // signal is expected.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(BrushPanelCurves, UnfreezeAllIsOneStepAndAFailureIsReported) {
    std::unique_ptr<GroomDocument> document = guidesFixtureDocument();
    // Freezes every guide first, so that unfreezing has something to remove. An empty string from
    // editGuides means success.
    ASSERT_EQ(document->editGuides("freeze",
                                   [](GuideHierarchy& guides) {
                                       for (const HierarchyGuide& guide : guides.guides)
                                           guides.setAttribute(guide.id, "freeze", 1.0f);
                                   }),
              "");
    session.setDocument(document.get());
    QSignalSpy messages(&panel, &BrushPanel::message);
    control<QPushButton>("unfreezeAll")->click();
    EXPECT_EQ(document->undoText(), "Undo unfreeze all");
    for (const HierarchyGuide& guide : document->session().currentHierarchy()->guides)
        EXPECT_FALSE(guide.attributes.contains("freeze")) << guide.id;
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(messages.count(), 0);

    // Guides whose group name cannot be written: the edit is refused.
    auto broken = std::make_shared<GuideHierarchy>(*document->session().currentHierarchy());
    // The byte 0xff never occurs in valid UTF-8, so a writer that insists on UTF-8 has to reject
    // this name.
    broken->groups.front().name = "\xff";
    // The copy was changed directly, so a hash kept from before would no longer describe it.
    broken->invalidateHash();
    document->session().setHierarchy(broken);
    // Counted just before the click: a refused edit must not leave an undo step behind.
    const std::size_t steps = document->undoSteps().size();
    control<QPushButton>("unfreezeAll")->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.at(0).at(0).toString().startsWith("Cannot unfreeze: "))
        << messages.at(0).at(0).toString().toStdString();
    EXPECT_EQ(document->undoSteps().size(), steps);
    EXPECT_EQ(changed.count(), 2) << "settingsChanged all the same";
    // The document is a local, while the session belongs to the fixture and outlives it, so the
    // pointer is dropped before the test returns.
    session.setDocument(nullptr);
}

} // namespace
} // namespace velloran::app::paneltest
