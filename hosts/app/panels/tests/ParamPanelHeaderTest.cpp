/*
 * Exercises the panel's header: title, placeholder, notes, error line, bypass and evaluation
 * boxes, and the upgrade and preset buttons, along with the timing of deferred rebuilds. Most
 * tests change the document, show a node and read the header's children by object name, then check
 * the event log and undo labels for what was or was not issued. Rebuilds are watched through a
 * QPointer to a row's widget, which turns null once the widget is deleted. Nothing deferred
 * happens until the event loop turns, so the order of scheduling, turning and checking matters.
 */
#include "panelFixtures.h"

#include "app/ui/RoundButton.h"
#include "app/ui/ValueSlider.h"
#include "graph/readGraphJson.h"
#include "session/GroomSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace velloran::app::paneltest {
namespace {

using ParamPanelHeader = PanelTest;

// Finds a child by type and object name. A miss is recorded with the name and null is returned;
// ADD_FAILURE is not fatal, so the test goes on.
template <class T>
T* child(const ParamPanel& panel, const char* name) {
    T* found = panel.findChild<T*>(QString::fromUtf8(name));
    if (!found)
        ADD_FAILURE() << "no child " << name;
    return found;
}

TEST_F(ParamPanelHeader, ShowsThePlaceholderUntilANodeWithADescriptionIsShown) {
    // The header's children exist before any node is shown and outlive changes of node, so these
    // pointers hold for the whole test.
    auto* placeholder = child<QLabel>(panel, "nodePlaceholder");
    auto* title = child<QLabel>(panel, "nodeTitle");
    auto* bypass = child<QCheckBox>(panel, "nodeBypass");
    EXPECT_EQ(placeholder->text(),
              QStringLiteral("No node selected: click one in the list or the graph"));
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(title->isVisible());
    EXPECT_FALSE(bypass->isEnabled());

    panel.setNode("P1");
    EXPECT_EQ(title->text(), QStringLiteral("P1  (P)"));
    EXPECT_TRUE(title->isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_TRUE(bypass->isEnabled());
    EXPECT_TRUE(child<QComboBox>(panel, "nodeEvaluation")->isVisible());
    EXPECT_EQ(child<QLabel>(panel, "nodeDescription")->text(),
              QStringLiteral("A probe of every parameter the panel reads"));
    EXPECT_FALSE(panel.rows().empty());

    // An unknown name still reaches the title's text, but the title is hidden and the panel falls
    // back to its placeholder state with no rows.
    panel.setNode("Gone");
    EXPECT_EQ(title->text(), QStringLiteral("Gone"));
    EXPECT_FALSE(title->isVisible());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(bypass->isEnabled());
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_TRUE(log.events().isEmpty()) << "showing issues nothing";
}

TEST_F(ParamPanelHeader, DeferredRebuildsComeOnePerTurnAndNeverDuringADrag) {
    panel.setNode("P1");
    QPointer<QWidget> widget = watch("amount");
    panel.scheduleRebuild();
    panel.scheduleRebuild();
    panel.scheduleRebuild();
    EXPECT_TRUE(widget) << "deferred";
    turnEventLoop();
    EXPECT_FALSE(widget);
    widget = watch("amount");
    // The extra turns give any surplus rebuild the chance to run. If each of the three requests
    // had queued its own, this second widget would be deleted here.
    turnEventLoop(5);
    EXPECT_TRUE(widget) << "three requests, one rebuild";

    // Queued before the press, fired during the drag: dropped.
    ValueSlider* amount = slider("amount");
    panel.scheduleRebuild();
    QTest::mousePress(amount, Qt::LeftButton, {}, QPoint(12, 8));
    turnEventLoop(3);
    // A request made during the drag is dropped as well, not kept for later, so the same widget is
    // still there after the release.
    panel.scheduleRebuild();
    turnEventLoop(3);
    EXPECT_TRUE(widget);
    QTest::mouseRelease(amount, Qt::LeftButton, {}, QPoint(12, 8));
    turnEventLoop(3);
    EXPECT_TRUE(widget) << "nothing re-queued after the drag";
}

TEST_F(ParamPanelHeader, AScattersNoteTellsWhatSetsItsResolution) {
    // The expected text comes from a second graph parsed out of the document's own JSON. The test
    // thus fixes the prefix and the place of the note, but not the wording of resolutionNote.
    const GraphDocument graph = parseGraphDocument(document->graphJson.dump());
    const std::string resolution = graph.graph.resolutionNote(graph.nodeId("Scatter1"), true);
    ASSERT_FALSE(resolution.empty());
    panel.setNode("Scatter1");
    auto* note = child<QLabel>(panel, "nodeNote");
    EXPECT_EQ(note->text(), QStringLiteral("ⓘ ") + QString::fromStdString(resolution));
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(child<QLabel>(panel, "nodeError")->isVisible());
}

TEST_F(ParamPanelHeader, AnErrorLineShowsTheNodesMessage) {
    ASSERT_EQ(document->setParam("P2", "halt", true, true), "");
    // Messages come from an evaluation, so setting the parameter alone would leave nothing to
    // show.
    document->session().evaluateFrame({});
    std::string message;
    for (const auto& [node, text] : document->messages())
        if (node == "P2")
            message = text;
    ASSERT_FALSE(message.empty());
    panel.setNode("P2");
    auto* error = child<QLabel>(panel, "nodeError");
    EXPECT_EQ(error->text(), QStringLiteral("⚠ ") + QString::fromStdString(message));
    EXPECT_EQ(error->toolTip(), QString::fromStdString(message));
    EXPECT_TRUE(error->isVisible());
    auto* note = child<QLabel>(panel, "nodeNote");
    // Both labels report on the same node, so the note must leave out what the error line already
    // says.
    EXPECT_FALSE(note->text().contains(QString::fromStdString(message)))
        << "the error shows once: " << note->text().toStdString();

    ASSERT_EQ(document->setParam("P2", "halt", false, true), "");
    // The evaluation has to come before the rebuild: the error line is filled from the latest
    // messages, and rebuilding first would read the old ones.
    document->session().evaluateFrame({});
    panel.rebuild();
    EXPECT_FALSE(error->isVisible()) << "the next evaluation's messages count";
}

TEST_F(ParamPanelHeader, MessagesWrapAtThePanelsWidthLessItsMargins) {
    panel.setNode("Scatter1");
    auto* note = child<QLabel>(panel, "nodeNote");
    auto* about = child<QLabel>(panel, "nodeDescription");
    ASSERT_TRUE(note->isVisible());
    for (const auto& [width, wrap] : {std::pair(500, 300), std::pair(400, 388)}) {
        panel.resize(width, 900);
        // A wrapped label needs more height the narrower it is, so the minimum height has to be
        // worked out for the width the text wraps at, or its last lines would be cut off.
        EXPECT_EQ(note->minimumHeight(), note->heightForWidth(wrap)) << width;
        EXPECT_EQ(about->minimumHeight(), about->heightForWidth(wrap)) << width;
        EXPECT_EQ(panel.sizeHint().width(), 300);
    }
    EXPECT_GT(note->heightForWidth(300), note->heightForWidth(388) / 2);
}

TEST_F(ParamPanelHeader, TheBypassAndEvaluationBoxesFollowTheDocumentAndSetIt) {
    ASSERT_EQ(document->setBypass("P1", true), "");
    ASSERT_EQ(document->setEvaluation("P1", "renderOnly"), "");
    const std::vector<std::string> labels = undoLabels();
    panel.setNode("P1");
    auto* bypass = child<QCheckBox>(panel, "nodeBypass");
    auto* evaluation = child<QComboBox>(panel, "nodeEvaluation");
    EXPECT_TRUE(bypass->isChecked());
    EXPECT_EQ(evaluation->currentText(), QStringLiteral("Evaluate: Render Only"));
    // Filling the check box and combo box from the document changes their state, which must not
    // come back as a new command.
    EXPECT_EQ(undoLabels(), labels) << "showing the state issues no command";

    QTest::keyClick(bypass, Qt::Key_Space);
    // P1 is the third node in the fixture's document, so index 2 depends on the node order there.
    EXPECT_FALSE(document->nodes()[2].bypass);
    evaluation->setCurrentIndex(1);
    EXPECT_EQ(document->nodes()[2].evaluation, "viewportOnly");
    EXPECT_EQ(log.take(), (QStringList{"edited", "edited"}));
    // Each of the two changes is an undo step of its own.
    EXPECT_EQ(undoLabels().size(), labels.size() + 2);

    (*document->node("P1"))["evaluation"] = "sometimes";
    // The unknown value was written straight into the JSON, past setEvaluation. The box shows it
    // as "Evaluate: Always", and showing it writes nothing back.
    panel.setNode("P1");
    EXPECT_EQ(evaluation->currentText(), QStringLiteral("Evaluate: Always"));
    EXPECT_TRUE(log.events().isEmpty());
}

TEST_F(ParamPanelHeader, UpgradeOffersTheNewestBehaviourToAnOldNode) {
    panel.setNode("P1");
    auto* upgrade = child<RoundButton>(panel, "upgradeNode");
    EXPECT_FALSE(upgrade->isVisible()) << "P1 is at the newest version";
    // click() works on a hidden button too, so the handler itself must cope with a node already at
    // the newest version: it logs a message and no edit.
    upgrade->click();
    EXPECT_EQ(log.take(), QStringList{"message P1 has its operator's newest behaviour"});

    panel.setNode("P2");
    ASSERT_TRUE(upgrade->isVisible());
    EXPECT_EQ(upgrade->toolTip(),
              QStringLiteral("This P keeps the behaviour of version 1, as it was saved; P nodes "
                             "are at version 2 now.\nUpgrade: it evaluates as new P nodes do "
                             "(its result may change). One undo step."));
    const QPointer<QWidget> widget = watch("amount");
    upgrade->click();
    EXPECT_EQ(log.take(), QStringList{"edited"});
    EXPECT_EQ(undoLabels().back(), "upgrade P2");
    // The upgrade only schedules the rebuild; the old rows go away on this turn.
    turnEventLoop();
    EXPECT_FALSE(widget);
    EXPECT_FALSE(upgrade->isVisible());
}

TEST_F(ParamPanelHeader, ASimulatePresetIsANoticeThenARebuild) {
    panel.setNode("P1");
    auto* presets = child<RoundButton>(panel, "simulatePresets");
    EXPECT_FALSE(presets->isVisible());
    panel.setNode("Sim1");
    ASSERT_TRUE(presets->isVisible());
    const QPointer<QWidget> widget = panel.rows().front().widget;

    QStringList offered;
    // Registered before the click, because click() does not return until the menu has closed.
    whenMenuOpens([&](QMenu& menu) {
        // Records what the user sees next to the data behind it, as in "Fur / fur".
        for (const QAction* action : menu.actions())
            offered.push_back(action->text() + " / " + action->data().toString());
        chooseAction(menu, QStringLiteral("Fur"));
    });
    presets->click();
    EXPECT_EQ(offered, (QStringList{"Default / default", "Fur / fur"}));
    EXPECT_EQ(log.take(), (QStringList{"notice Sim1: Fur settings", "edited"}));
    EXPECT_EQ(undoLabels().back(), "Fur settings on Sim1");
    // The rows survive the click itself, since the rebuild waits for the next turn.
    EXPECT_TRUE(widget);
    turnEventLoop();
    EXPECT_FALSE(widget);
}

TEST_F(ParamPanelHeader, ARebuildDueWhileThePresetsMenuIsOpenWaitsForItToClose) {
    panel.setNode("Sim1");
    const QPointer<QWidget> widget = panel.rows().front().widget;
    bool aliveInMenu = false;
    // Queued before the menu opens, so it comes due while the menu is running its own event loop.
    panel.scheduleRebuild();
    whenMenuOpens([&](QMenu& menu) {
        turnEventLoop(3);
        // Sampled inside the menu, because a check after the click could not tell what happened
        // while it was open.
        aliveInMenu = !widget.isNull();
        menu.close();
    });
    child<RoundButton>(panel, "simulatePresets")->click();
    EXPECT_TRUE(aliveInMenu);
    EXPECT_TRUE(widget) << "still under the handler that ran the menu";
    EXPECT_TRUE(log.events().isEmpty()) << "a dismissed menu does nothing";
    turnEventLoop();
    EXPECT_FALSE(widget) << "the held rebuild runs once the menu is closed";
}

} // namespace
} // namespace velloran::app::paneltest
