// Undo and redo, the actions that follow the document, the title and the node list.
#include "../../ui/tests/qtPrinters.h"
#include "app/document/GroomDocument.h"
#include "app/ui/RoundButton.h"
#include "app/window/MainWindow.h"
#include "testing/TestFolder.h"
#include "windowFixtures.h"

#include <QAction>
#include <QListWidget>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using windowtest::fixtureGroom;

// A button that cannot be found gives a text such as "<no undoButton>", so the comparison in the
// test fails with a readable value and no null pointer is followed.
QString tipOf(const MainWindow& window, const char* button) {
    const auto* found = window.findChild<RoundButton*>(button);
    return found ? found->toolTip() : QStringLiteral("<no %1>").arg(button);
}

TEST(MainWindowUndo, WithoutAGroomEveryDocumentActionIsOff) {
    MainWindow window;
    EXPECT_FALSE(window.menuActions().undoAction->isEnabled());
    EXPECT_FALSE(window.menuActions().redoAction->isEnabled());
    EXPECT_EQ(window.menuActions().undoAction->text(), "Undo");
    EXPECT_EQ(window.menuActions().redoAction->text(), "Redo");
    // The streamed object name tells which action was still enabled, as one failed expectation
    // covers the whole loop.
    for (const QAction* action :
         {window.menuActions().saveAction, window.menuActions().saveAsAction,
          window.menuActions().exportAction, window.menuActions().saveImageAction,
          window.menuActions().reloadAction, window.menuActions().transferAction,
          window.menuActions().referenceAction, window.menuActions().deleteGuidesAction})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_EQ(tipOf(window, "undoButton"), "Undo (Ctrl+Z)");
    EXPECT_EQ(window.windowTitle(), "Velloran");
}

TEST(MainWindowUndo, TheTitleNamesTheFileAndMarksUnsavedChanges) {
    MainWindow window;
    window.setDocument(fixtureGroom());
    EXPECT_EQ(window.windowTitle(), "Velloran - untitled.groom");
    EXPECT_TRUE(window.menuActions().saveAction->isEnabled());
    // Reload needs a file to read back, so it stays off for an untitled groom and comes on after
    // the save below.
    EXPECT_FALSE(window.menuActions().reloadAction->isEnabled());
    // The document's edits return a message, empty when the edit was made. They go straight to the
    // document here, so graphChanged() has to follow before the title is read.
    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    window.graphChanged();
    EXPECT_EQ(window.windowTitle(), "Velloran - untitled.groom *");

    // Saving through the document bypasses the window as well. refreshUndoRedo() is what makes the
    // title take the new file name and drop its star.
    window.document()->save((velloran::test::testFolder() / "a.groom").string());
    window.refreshUndoRedo();
    EXPECT_EQ(window.windowTitle(), "Velloran - a.groom");
    EXPECT_TRUE(window.menuActions().reloadAction->isEnabled());
}

TEST(MainWindowUndo, UndoAndRedoNameTheirStepInTheActionsAndTheOverlay) {
    MainWindow window;
    window.setDocument(fixtureGroom());
    ASSERT_EQ(window.document()->addNode("Clump", 0, 0, nullptr, "a"), "");
    // The step is named after the node's old name: renaming a to b reads "rename a", both as the
    // step to undo and, after undo(), as the step to redo.
    ASSERT_EQ(window.document()->renameNode("a", "b"), "");
    window.graphChanged();
    EXPECT_EQ(window.menuActions().undoAction->text(), "Undo rename a");
    EXPECT_EQ(tipOf(window, "undoButton"), "Undo rename a (Ctrl+Z)");
    EXPECT_FALSE(window.menuActions().redoAction->isEnabled());

    window.undo();
    EXPECT_NE(window.document()->node("a"), nullptr);
    EXPECT_EQ(window.menuActions().redoAction->text(), "Redo rename a");
    EXPECT_EQ(tipOf(window, "redoButton"), "Redo rename a (Ctrl+Y)");
    window.redo();
    EXPECT_NE(window.document()->node("b"), nullptr);
    // undoPosition() counts the steps in effect and undoSteps() holds the redoable ones too, so
    // equality means nothing is left to redo.
    EXPECT_EQ(window.document()->undoPosition(), window.document()->undoSteps().size());
}

TEST(MainWindowUndo, UndoDuringACommandIsRefusedAndWithNothingToUndoNothingHappens) {
    MainWindow window;
    window.setDocument(fixtureGroom());
    ASSERT_TRUE(window.beginBusy("export", nullptr));
    // The window is busy but the document has no step yet, so undo() must stay silent and not ask
    // the user to wait.
    EXPECT_EQ(windowtest::reportedLines([&] { window.undo(); }), QStringList());
    window.endBusy();

    ASSERT_EQ(window.document()->setParam("probe", "level", 0.5, true), "");
    // With one step recorded the same call is refused with a message, and the position stays at 1
    // until the command has ended. The undo() after endBusy() then takes it to 0.
    ASSERT_TRUE(window.beginBusy("export", nullptr));
    window.undo();
    EXPECT_EQ(window.lastMessage(), "Wait for the export to finish (or Cancel it) before undoing");
    EXPECT_EQ(window.document()->undoPosition(), 1u);
    window.endBusy();
    window.undo();
    EXPECT_EQ(window.document()->undoPosition(), 0u);
}

TEST(MainWindowUndo, TheNodeListNamesTypesAndBypassAndKeepsTheCurrentNode) {
    MainWindow window;
    window.setDocument(fixtureGroom());
    ASSERT_EQ(window.document()->addNode("Clump", 0, 0, nullptr, "clump1"), "");
    ASSERT_EQ(window.document()->setBypass("clump1", true), "");
    window.graphChanged();
    QListWidget& list = *window.views().nodeList;
    ASSERT_EQ(list.count(), int(window.document()->nodes().size()));
    // The text of a row also carries the type and the bypass mark, so the name can only be matched
    // as its start. The bare name is kept under Qt::UserRole.
    const QList<QListWidgetItem*> rows = list.findItems("clump1", Qt::MatchStartsWith);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->text(), "clump1  (Clump)  bypassed");
    EXPECT_EQ(rows[0]->data(Qt::UserRole).toString(), "clump1");
    const std::vector<NodeSummary> nodes = window.document()->nodes();
    // Rows stand in the order of the document's nodes, which lets row and node share an index.
    for (int row = 0; row < list.count(); ++row)
        EXPECT_EQ(list.item(row)->data(Qt::UserRole).toString().toStdString(),
                  nodes[size_t(row)].name);
    ASSERT_EQ(list.findItems("color", Qt::MatchStartsWith).size(), 1);
    EXPECT_EQ(list.findItems("color", Qt::MatchStartsWith)[0]->text(), "color  (Hair Color)");

    // graphChanged() may replace the items, so the current row is asked for again afterwards and
    // identified by its stored name; the pointers in rows are not used past this point.
    list.setCurrentItem(rows[0]);
    window.graphChanged();
    ASSERT_NE(list.currentItem(), nullptr);
    EXPECT_EQ(list.currentItem()->data(Qt::UserRole).toString(), "clump1");

    ASSERT_EQ(window.document()->removeNode("clump1"), "");
    window.graphChanged();
    // Once the current node is removed, no neighbouring row may take its place as the current one.
    EXPECT_EQ(list.currentItem(), nullptr);
}

} // namespace
} // namespace velloran::app
