// The side panels in their overlay slots and the window's answers to their signals.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/overlay/BrushBar.h"
#include "app/overlay/LookCard.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/BrushPanel.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/LookPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/themeColors.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "propObjFixtures.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "windowFixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

// Drives the side panels of a real MainWindow and reads the effect back from the overlay, the
// renderer, the document or the last message shown. Each test builds its own window, so nothing
// carries over between tests, and those that need nodes or guides load the fixture groom first.
// Input goes in at two levels: some tests emit a panel's signal directly, others type and press
// keys in its widgets. After key presses the event loop is run before the result is read, and rows
// are looked up again because an edit can rebuild them.
bool hasLabel(const QWidget* panel, const std::function<bool(const QLabel*)>& match) {
    // findChildren searches the whole subtree, so a label in the panel's frame counts as well as
    // one nested deep in its content.
    for (const QLabel* label : panel->findChildren<QLabel*>())
        if (match(label))
            return true;
    return false;
}

TEST(MainWindowPanels, NineSlotsWithTheirTitlesAndDots) {
    MainWindow window;
    // A row's position in this table is its slot number, so reordering the rows changes what is
    // tested. A null content means the slot's direct content is not compared; those three slots
    // (1, 5 and 8) are checked after the loop by what they contain.
    const struct {
        const char* title;
        QColor dot;
        QWidget* content;
    } expectedSlots[] = {{"Guide groups", theme::emerald(), window.views().guidesPanel},
                         {"Node List", theme::blue(), nullptr},
                         {"Maps", theme::yellow(), window.views().mapsPanel},
                         {"Correctives", theme::red(), window.views().correctivesPanel},
                         {"Look Settings", theme::yellow(), window.views().lookPanel},
                         {"Display", theme::purple(), nullptr},
                         {"Brush", theme::blue(), window.views().brushPanel},
                         {"Node Settings", theme::blue(), window.views().nodeParams},
                         {"Help", theme::blue(), nullptr}};
    for (int slot = 0; slot < 9; ++slot) {
        const auto& expected = expectedSlots[slot];
        const FloatingPanel* panel = window.views().overlay->panel(slot);
        // Stops the test here, since the checks below dereference the panel.
        ASSERT_NE(panel, nullptr) << slot;
        EXPECT_TRUE(hasLabel(panel, [&](const QLabel* label) {
            return label->text() == QLatin1String(expected.title);
        })) << expected.title;
        // The dot is recognised by its colour: QColor::name() gives the form "#rrggbb", so the
        // label's style sheet has to spell the colour that way, in lower case, to match.
        EXPECT_TRUE(hasLabel(panel, [&](const QLabel* label) {
            return label->styleSheet().contains(expected.dot.name());
        })) << expected.title;
        if (expected.content) {
            EXPECT_EQ(panel->content(), expected.content) << expected.title;
        }
    }
    // isAncestorOf holds at any depth, so these checks still pass when a wrapper widget sits
    // between the panel and the named widget. Slot 1 has to hold both the list and its parameters.
    EXPECT_TRUE(window.views().overlay->panel(1)->isAncestorOf(window.views().nodeList));
    EXPECT_TRUE(window.views().overlay->panel(1)->isAncestorOf(window.views().nodeListParams));
    EXPECT_TRUE(window.views().overlay->panel(5)->isAncestorOf(
        window.views().displayPage->colorModeCombo()));
    EXPECT_TRUE(window.views().overlay->panel(8)->isAncestorOf(window.views().helpLabel));
}

TEST(MainWindowPanels, EveryPanelSignalReachesItsCommand) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // A reference into the window's own brush session, not a copy. The brush cases write a radius
    // here and then emit a signal without arguments, so the window has to fetch the new value
    // itself.
    BrushToolSettings& brush = window.brushSession().tool.settings;
    const HairMaterial black = hairMaterialPreset("black");
    const LightingSetup sunset = lightingPreset("sunset");
    SurfaceMaterial metal = surfaceMaterialPreset("metal");
    uint64_t evaluationsBefore = 0;
    // Captures the baseline by reference. The table below stores copies of this lambda, but they
    // all read the one variable that the loop renews before each case, so only an evaluation
    // caused by that case counts.
    auto evaluated = [&] { return window.refreshReadings().evaluationsShown > evaluationsBefore; };
    uint64_t displaysBefore = 0;
    auto displayed = [&] { return window.refreshReadings().displayRefreshes > displaysBefore; };
    // The cases run in order on one window. The dragging(false) case proves something because the
    // dragging(true) case two rows earlier left the window interacting, and each message text is
    // different so that a message left by an earlier case cannot pass for a new one.
    const struct {
        const char* signal;
        std::function<void()> emitIt;
        std::function<bool()> reached;
    } cases[] = {
        {"nodeListParams edited", [&] { emit window.views().nodeListParams->edited(); }, evaluated},
        {"nodeParams edited", [&] { emit window.views().nodeParams->edited(); }, evaluated},
        {"nodeListParams dragging", [&] { emit window.views().nodeListParams->dragging(true); },
         [&] { return window.runnerFlags().interacting; }},
        {"nodeParams dragging", [&] { emit window.views().nodeParams->dragging(false); },
         [&] { return !window.runnerFlags().interacting; }},
        {"nodeListParams message",
         [&] { emit window.views().nodeListParams->message("list message"); },
         [&] { return window.lastMessage() == "list message"; }},
        {"nodeParams message", [&] { emit window.views().nodeParams->message("settings message"); },
         [&] { return window.lastMessage() == "settings message"; }},
        {"nodeListParams notice",
         [&] { emit window.views().nodeListParams->notice("list notice"); },
         [&] { return window.lastMessage() == "list notice"; }},
        {"nodeParams notice", [&] { emit window.views().nodeParams->notice("settings notice"); },
         [&] { return window.lastMessage() == "settings notice"; }},
        {"mapsPanel edited", [&] { emit window.views().mapsPanel->edited(); }, evaluated},
        {"mapsPanel displayChanged", [&] { emit window.views().mapsPanel->displayChanged(); },
         displayed},
        {"mapsPanel brushChanged",
         [&] {
             // Differs from the 32 used by the brush panel's case below, so each of the two
             // signals has to bring its own value to the brush bar.
             brush.radius = 31.0f;
             emit window.views().mapsPanel->brushChanged();
         },
         [&] { return window.views().overlay->brushBar()->settings().radius == 31.0f; }},
        {"mapsPanel message", [&] { emit window.views().mapsPanel->message("maps message"); },
         [&] { return window.lastMessage() == "maps message"; }},
        {"brushPanel settingsChanged",
         [&] {
             brush.radius = 32.0f;
             emit window.views().brushPanel->settingsChanged();
         },
         [&] { return window.views().overlay->brushBar()->settings().radius == 32.0f; }},
        {"brushPanel message", [&] { emit window.views().brushPanel->message("brush message"); },
         [&] { return window.lastMessage() == "brush message"; }},
        {"guidesPanel edited", [&] { emit window.views().guidesPanel->edited(); }, evaluated},
        {"correctivesPanel edited", [&] { emit window.views().correctivesPanel->edited(); },
         evaluated},
        {"correctivesPanel message",
         [&] { emit window.views().correctivesPanel->message("correctives message"); },
         [&] { return window.lastMessage() == "correctives message"; }},
        {"guidesPanel displayChanged",
         [&] {
             // The signal does not say which group changed, so the document is updated first. The
             // check then asks for both the group's name in the shown display and a display
             // refresh newer than the baseline.
             window.document()->setGroupHidden("main", true);
             emit window.views().guidesPanel->displayChanged();
         },
         [&] { return window.shown().display.hiddenGroups == "main" && displayed(); }},
        {"guidesPanel message", [&] { emit window.views().guidesPanel->message("guides message"); },
         [&] { return window.lastMessage() == "guides message"; }},
        {"lookPanel materialChanged",
         [&] {
             // The window takes the material from the panel when the signal arrives, so the panel
             // has to hold it before the signal is emitted.
             window.views().lookPanel->setMaterial(black);
             emit window.views().lookPanel->materialChanged();
         },
         [&] { return window.views().overlay->lookCard()->material() == black; }},
        {"lookPanel lightingChanged",
         [&] {
             window.views().lookPanel->setLighting(sunset);
             emit window.views().lookPanel->lightingChanged();
         },
         [&] {
             // Lighting has two receivers, the look card and the look-dev renderer; both must
             // agree with the panel.
             return window.views().overlay->lookCard()->lighting() == sunset &&
                    window.views().viewport->renderer().lookdev().lighting() == sunset;
         }},
        {"lookPanel surfaceChanged",
         [&] { emit window.views().lookPanel->surfaceChanged(0, metal); },
         [&] { return window.views().viewport->renderer().scalpSurface()->material == metal; }},
    };
    for (const auto& c : cases) {
        // Both baselines are read before the signal is emitted. Read afterwards, they would
        // already include its effect and the greater-than checks would fail.
        evaluationsBefore = window.refreshReadings().evaluationsShown;
        displaysBefore = window.refreshReadings().displayRefreshes;
        c.emitIt();
        // EXPECT rather than ASSERT, so one unanswered signal is reported by name and the
        // remaining cases still run.
        EXPECT_TRUE(c.reached()) << c.signal;
    }
}

TEST(MainWindowPanels, ThePanelsOfTheWindowsOwnLookIgnoreItWhileItSyncs) {
    MainWindow window;
    LookPanel* panel = window.views().lookPanel;
    const HairMaterial before = window.views().overlay->lookCard()->material();
    // A panel that answers the window's own push of the surfaces with edits of its own.
    auto* echo = new QObject(&window);
    bool echoed = false;
    // echo is the context object of this connection, so the lambda stays connected only as long as
    // echo lives. That gives the test a way to end the echo later without touching the panel.
    QObject::connect(panel->findChild<QComboBox*>("surface"), &QComboBox::currentIndexChanged, echo,
                     [&] {
                         echoed = true;
                         panel->setMaterial(hairMaterialPreset("black"));
                         // Emitted from inside the window's own update of the surface list. Were
                         // it taken as a user's edit, the look card would turn to the black preset
                         // and the scalp to metal.
                         emit panel->materialChanged();
                         emit panel->surfaceChanged(0, surfaceMaterialPreset("metal"));
                     });
    // Adding an eye lengthens the surface list, which makes the window refill the panel's combo
    // box and so fires the echo before addEye returns.
    ASSERT_TRUE(window.parts().props.addEye({0, 0, 0}, {0, 0, 1}, 0.1f, "", 0));
    // Without this the two checks below would also pass if the echo had never run.
    ASSERT_TRUE(echoed) << "the window pushed the new surface list";
    EXPECT_EQ(window.views().overlay->lookCard()->material(), before);
    EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->material.name, "scalp");

    // Deleting the context object disconnects the lambda, so the next signal is a single, ordinary
    // edit.
    delete echo;
    // No new material is set here: the panel still holds the black preset from the echo. The same
    // signal that was ignored during the push now has to carry it to the look card.
    emit panel->materialChanged();
    EXPECT_EQ(window.views().overlay->lookCard()->material(), hairMaterialPreset("black"))
        << "once the push is over, the panel's edit is the window's";
}

TEST(MainWindowPanels, ASurfaceIndexOutsideTheListChangesNoMaterialButRefreshesTheList) {
    MainWindow window;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(windowtest::addSphereProp(window, folder.path(), "rock"));
    const SurfaceMaterial scalp = window.views().viewport->renderer().scalpSurface()->material;
    // With one prop the list has two entries, the scalp at 0 and the rock at 1, so -1 and 2 are
    // the nearest indices outside it on either side.
    for (int index : {-1, 2}) {
        // Emptying the card's list first makes the refresh visible: two entries afterwards can
        // only have been put back in answer to the signal.
        window.views().overlay->lookCard()->setSurfaces({});
        emit window.views().lookPanel->surfaceChanged(index, surfaceMaterialPreset("metal"));
        EXPECT_EQ(window.views().viewport->renderer().scalpSurface()->material, scalp) << index;
        EXPECT_EQ(window.shown().surfaces[0]->material.name, "clay") << index;
        // Has to stop the test on a mismatch, because the next line reads entry 1.
        ASSERT_EQ(window.views().overlay->lookCard()->surfaces().size(), 2u) << index;
        EXPECT_EQ(window.views().overlay->lookCard()->surfaces()[1].label, "rock");
    }
    // The panel's index counts the scalp first while shown().surfaces leaves it out, so index 1
    // here is surfaces[0], the rock. This also shows that the refusals above came from the index
    // and not from the material.
    emit window.views().lookPanel->surfaceChanged(1, surfaceMaterialPreset("metal"));
    EXPECT_EQ(window.shown().surfaces[0]->material.name, "metal");
}

TEST(MainWindowPanels, APropsMeshReachesTheGraphItselfAndAnEyeOfThatNameDoesNot) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(windowtest::addSphereProp(window, folder.path(), "rock"));
    ASSERT_TRUE(window.parts().props.addEye({0, 0, 0}, {0, 0, 1}, 0.1f, "", 0));
    // Props and eyes share this list in the order they were added, which is why the rock is read
    // at 0 and the eye at 1 below.
    ASSERT_EQ(window.shown().surfaces.size(), 2u);
    const std::shared_ptr<Surface> prop = window.shown().surfaces[0];
    const std::shared_ptr<Surface> eye = window.shown().surfaces[1];
    ASSERT_TRUE(eye->isEye);
    GroomSession& session = window.document()->session();
    // Checked before at(), which throws when the key is missing.
    ASSERT_EQ(session.groom().colliders.count("rock"), 1u);
    EXPECT_EQ(session.groom().colliders.at("rock"), prop->mesh) << "the prop's own mesh";
    EXPECT_EQ(session.groom().colliders.count(eye->name), 0u);

    // Works off whatever adding the prop and the eye left to evaluate, so the count taken next
    // starts from a settled state.
    window.refresh(true);
    const uint64_t evaluations = session.nodeEvaluations();
    // Applies the same scene a second time. If its colliders were taken as changed, the refresh
    // that follows would evaluate nodes again and raise the count.
    window.applyScene();
    window.refresh(true);
    EXPECT_EQ(session.nodeEvaluations(), evaluations) << "an unchanged scene evaluates nothing";
}

TEST(MainWindowPanels, ClearingTheNodeListsSelectionEmptiesItsParameters) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    ASSERT_GT(window.views().nodeList->count(), 0);
    window.views().nodeList->setCurrentRow(0);
    // The node's name comes from the item's UserRole data and not from its text, which also
    // carries the type and possibly a warning mark, as in "guides  (Guides)".
    EXPECT_EQ(window.views().nodeListParams->node(),
              window.views().nodeList->item(0)->data(Qt::UserRole).toString().toStdString());
    // Guards the comparison above against two empty names being equal, and makes the final check a
    // real change from a name to none.
    EXPECT_FALSE(window.views().nodeListParams->node().empty());
    window.views().nodeList->setCurrentItem(nullptr);
    EXPECT_EQ(window.views().nodeListParams->node(), "");
}

// How often the text occurs in the captured standard error.
int timesIn(const std::string& captured, const std::string& text) {
    int count = 0;
    // Continues behind each hit, so overlapping hits are not counted: "aa" occurs twice in "aaaa".
    // The text must not be empty, since the search would then find the same place again and never
    // end.
    for (size_t at = captured.find(text); at != std::string::npos;
         at = captured.find(text, at + text.size()))
        ++count;
    return count;
}

// A guide group typed into the Node List that the groom lacks: the Guides node fails.
TEST(MainWindowPanels, ANodeFailingAfterANodeListEditKeepsTheShownGroomAndSaysSoOnce) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    // Held for the whole test, so the set cannot be freed and its address given to a new one;
    // equal pointers later really mean the same strands.
    const std::shared_ptr<const StrandSet> shown =
        window.views().viewport->renderer().lookdev().hair();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->strandCount(), 1500u);
    QListWidget& list = *window.views().nodeList;
    // Matches by prefix because the row's text gains a warning mark when the node fails. Gives
    // null unless exactly one row matches.
    const auto row = [&] {
        const QList<QListWidgetItem*> rows = list.findItems("guides", Qt::MatchStartsWith);
        return rows.size() == 1 ? rows.front() : nullptr;
    };
    ASSERT_NE(row(), nullptr);
    list.setCurrentItem(row());
    QApplication::processEvents();
    ParamPanel& panel = *window.views().nodeListParams;
    // The rows are built anew after each edit.
    const auto groupEdit = [&]() -> QLineEdit* {
        const QWidget* groupRow = panel.findChild<QWidget*>(QStringLiteral("paramRow_group"));
        return groupRow ? groupRow->findChild<QLineEdit*>() : nullptr;
    };
    QLineEdit* group = groupEdit();
    ASSERT_NE(group, nullptr);

    const std::string message = "Guides: no guide group named 'front'";
    // Capturing starts before the first key and ends after the event loop has run, so the message
    // is counted whether it is written during the key press or by queued work.
    testing::internal::CaptureStderr();
    QTest::keyClicks(group, "front");
    QTest::keyClick(group, Qt::Key_Return);
    QApplication::processEvents();
    const std::string captured = testing::internal::GetCapturedStderr();

    // Compares pointers: the viewport must keep the very same set, not an equal one evaluated
    // anew.
    EXPECT_EQ(window.views().viewport->renderer().lookdev().hair(), shown)
        << "the last good strands";
    EXPECT_EQ(window.document()->session().lastResult().strands, shown);
    // Exactly one: zero would mean the failure went unreported, two that a single edit reported it
    // twice.
    EXPECT_EQ(timesIn(captured, message), 1) << captured;
    const auto* error = panel.findChild<QLabel*>(QStringLiteral("nodeError"));
    const auto* note = panel.findChild<QLabel*>(QStringLiteral("nodeNote"));
    ASSERT_NE(error, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("⚠ ") + QString::fromStdString(message));
    EXPECT_FALSE(error->isHidden());
    EXPECT_TRUE(note->isHidden()) << note->text().toStdString();
    // The failure belongs in the error label and the row's tooltip; a node note repeating it would
    // show the same text a second time.
    for (const auto& [node, text] : window.document()->nodeNotes())
        EXPECT_EQ(text.find(message), std::string::npos) << node << ": " << text;
    ASSERT_NE(row(), nullptr);
    EXPECT_EQ(row()->text(), QStringLiteral("guides  (Guides)  ⚠"));
    EXPECT_EQ(row()->toolTip(), QString::fromStdString(message));

    // Fetched again because the earlier pointer may refer to a row that the edit replaced. The
    // rejected name stays in the field so that it can be corrected.
    group = groupEdit();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(), QStringLiteral("front"));
    group->selectAll();
    QTest::keyClick(group, Qt::Key_Backspace);
    QTest::keyClick(group, Qt::Key_Return);
    QApplication::processEvents();
    const std::shared_ptr<const StrandSet> again =
        window.views().viewport->renderer().lookdev().hair();
    ASSERT_NE(again, nullptr);
    // Only the count is compared this time, since a new evaluation may deliver a new set.
    EXPECT_EQ(again->strandCount(), 1500u);
    // Read through the pointer found before this edit, so the error label has to outlive the
    // rebuilding of the rows.
    EXPECT_TRUE(error->isHidden());
    ASSERT_NE(row(), nullptr);
    EXPECT_EQ(row()->text(), QStringLiteral("guides  (Guides)"));
    EXPECT_EQ(row()->toolTip(), QString());
}

TEST(MainWindowPanels, AGroupsTickAndNameEditedInTheGuidesPanelComeBackInItsTree) {
    MainWindow window;
    window.setDocument(windowtest::fixtureGroom());
    auto* tree = window.views().guidesPanel->findChild<QTreeWidget*>(QStringLiteral("groupTree"));
    ASSERT_NE(tree, nullptr);
    // Looks among the top-level rows by their exact text in the first column and gives null when
    // there is none, which the end of the test uses to show that the old name is gone.
    auto mainRow = [&](const QString& name) {
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    };
    ASSERT_NE(mainRow("main"), nullptr);
    ASSERT_EQ(mainRow("main")->checkState(0), Qt::Checked);

    tree->setFocus();
    tree->setCurrentItem(mainRow("main"));
    // Space toggles the check box of the current item, so the row has to be made current first.
    QTest::keyClick(tree, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_NE(mainRow("main"), nullptr);
    EXPECT_EQ(mainRow("main")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(window.shown().display.hiddenGroups, "main");

    // Opens the tree's inline editor, which appears as a QLineEdit below the tree; Return then
    // commits the new name.
    tree->editItem(mainRow("main"), 0);
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "crown");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(mainRow("main"), nullptr);
    ASSERT_NE(mainRow("crown"), nullptr);
    // The group was hidden as "main", so its hidden state has to follow the rename instead of
    // staying with the old name.
    EXPECT_EQ(mainRow("crown")->checkState(0), Qt::Unchecked);
}

} // namespace
} // namespace velloran::app
