/*
 * Exercises the attribute rows of the parameter panel: the names a read row offers, the notes
 * about overwritten or missing names, and how both follow the graph. P2 sits downstream of P1, so
 * edits to P1 decide what P2's rows say. The tests show a node with setNode, type into a row's
 * editor and compare the stored value, the notes and the undo labels. A commit can lead to a
 * rebuild on a later event loop turn, so rows and boxes are looked up again after each such turn.
 */
#include "panelFixtures.h"

#include "app/ui/graphColors.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace velloran::app::paneltest {
namespace {

using ParamPanelAttributes = PanelTest;

// Gives null when the row's first editor is not a combo box. The row must have at least one
// editor, since front() on an empty list is undefined.
QComboBox* readBox(const ParamPanel::Row& row) {
    return qobject_cast<QComboBox*>(row.editors.front());
}

// Replaces the whole text as a user would: without selectAll the keys would be inserted into the
// old name, and Return is what ends the edit. The box must be editable, as lineEdit() is null
// otherwise.
void typeName(QComboBox* box, const QString& text) {
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

TEST_F(ParamPanelAttributes, AWriteOfANameWrittenUpstreamWarnsOfTheOverwrite) {
    panel.setNode("P1");
    EXPECT_EQ(row("writes").note, nullptr) << "nothing upstream writes clumpId";
    auto* badge = row("writes").widget->findChild<QLabel*>(QStringLiteral("attributeUse"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), QStringLiteral("Writes"));

    panel.setNode("P2");
    const QLabel* note = row("writes").note;
    ASSERT_TRUE(note);
    EXPECT_EQ(note->objectName(), QStringLiteral("attributeNote"));
    EXPECT_EQ(note->text(), QStringLiteral("⚠ overwrites clumpId from P1"));
    // HexRgb spells the colour as #rrggbb, so the style sheet has to use that same form for the
    // match to hold.
    EXPECT_TRUE(note->styleSheet().contains(theme::graphWarning().name(QColor::HexRgb)));
    EXPECT_TRUE(note->toolTip().startsWith(QStringLiteral("A node upstream already writes")));
}

TEST_F(ParamPanelAttributes, AReadOffersTheAttributesReachingTheNode) {
    panel.setNode("P2");
    QComboBox* box = readBox(row("reads"));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), QStringLiteral("clumpId (from P1)"));
    // The visible text names the writer, while the item's data holds the bare attribute name that
    // a commit stores.
    EXPECT_EQ(box->itemData(0).toString(), QStringLiteral("clumpId"));
    EXPECT_EQ(box->currentText(), QStringLiteral("lockId")) << "the stored name, listed or not";

    // Typing an item's full label must resolve to its data: "clumpId (from P1)" is stored as
    // "clumpId".
    typeName(box, QStringLiteral("clumpId (from P1)"));
    EXPECT_EQ(stored("P2", "reads"), "clumpId");
    turnEventLoop();
    // A name outside the list is accepted, with the blanks around it trimmed: "  age  " becomes
    // "age".
    typeName(readBox(row("reads")), QStringLiteral("  age  "));
    EXPECT_EQ(stored("P2", "reads"), "age");
    turnEventLoop();

    // The baseline is taken after the two commits above, so that just the retyped name is
    // measured. The QPointer turns null if a rebuild deletes the row's widget.
    const std::vector<std::string> labels = undoLabels();
    const QPointer<QWidget> widget = watch("reads");
    log.take();
    typeName(readBox(row("reads")), QStringLiteral("age"));
    turnEventLoop();
    EXPECT_EQ(undoLabels(), labels);
    EXPECT_TRUE(log.events().isEmpty());
    EXPECT_TRUE(widget) << "the stored name: no commit, no rebuild";

    QTest::keyClick(readBox(row("reads")), Qt::Key_Down);
    EXPECT_EQ(stored("P2", "reads"), "clumpId") << "a pick commits the bare name";
    EXPECT_EQ(readBox(row("reads"))->currentText(), QStringLiteral("clumpId"));
}

TEST_F(ParamPanelAttributes, AReadNoNodeUpstreamWritesIsNoted) {
    panel.setNode("P1");
    ASSERT_TRUE(row("reads").note);
    EXPECT_EQ(row("reads").note->text(),
              QStringLiteral("ⓘ no node upstream writes lockId: this node ignores it"));
    EXPECT_TRUE(row("reads").note->styleSheet().contains(theme::graphNote().name(QColor::HexRgb)));
    ASSERT_TRUE(row("weightFrom").note);
    EXPECT_EQ(row("weightFrom").note->text(),
              QStringLiteral("ⓘ no node upstream writes weight: none applies"));

    // Once P1 writes lockId, P2's read of it reaches.
    panel.setNode("P2");
    // Shows that the note is there before P1 is edited, so its absence at the end can be put down
    // to that edit.
    ASSERT_TRUE(row("reads").note);
    panel.setNode("P1");
    auto* writes = qobject_cast<QLineEdit*>(row("writes").editors.front());
    writes->selectAll();
    QTest::keyClicks(writes, QStringLiteral(" lockId "));
    QTest::keyClick(writes, Qt::Key_Return);
    EXPECT_EQ(stored("P1", "writes"), "lockId");
    panel.setNode("P2");
    EXPECT_EQ(row("reads").note, nullptr);
}

// Shown again in place, the rows follow the writer upstream: renamed, bypassed, back again.
TEST_F(ParamPanelAttributes, TheRowsFollowTheUpstreamWriterWhenShownAgain) {
    panel.setNode("P2");
    ASSERT_EQ(readBox(row("reads"))->itemText(0), QStringLiteral("clumpId (from P1)"));
    ASSERT_TRUE(row("writes").note);
    // Taken before the rename and checked at the very end, so it spans every setNode in between.
    const QPointer<QWidget> widget = row("writes").widget;

    // The document's calls return an empty string on success.
    ASSERT_EQ(document->renameNode("P1", "Writer"), "");
    panel.setNode("P2");
    ASSERT_EQ(readBox(row("reads"))->count(), 1);
    EXPECT_EQ(readBox(row("reads"))->itemText(0), QStringLiteral("clumpId (from Writer)"));
    ASSERT_TRUE(row("writes").note);
    EXPECT_EQ(row("writes").note->text(), QStringLiteral("⚠ overwrites clumpId from Writer"));

    ASSERT_EQ(document->setBypass("Writer", true), "");
    panel.setNode("P2");
    EXPECT_EQ(readBox(row("reads"))->count(), 0) << "a bypassed node writes nothing";
    EXPECT_EQ(readBox(row("reads"))->currentText(), QStringLiteral("lockId"));
    EXPECT_EQ(row("writes").note, nullptr);
    // A null row.note alone would not show that the label is gone from the row, so the widget's
    // children are searched too.
    EXPECT_EQ(row("writes").widget->findChild<QLabel*>(QStringLiteral("attributeNote")), nullptr);

    ASSERT_EQ(document->setBypass("Writer", false), "");
    panel.setNode("P2");
    ASSERT_TRUE(row("writes").note);
    EXPECT_EQ(row("writes").note->text(), QStringLiteral("⚠ overwrites clumpId from Writer"));
    // Qt does not show a child added to an already visible parent by itself, so a note that comes
    // back has to be shown explicitly.
    EXPECT_TRUE(row("writes").note->isVisible());
    EXPECT_TRUE(widget) << "shown again in place, not rebuilt";
}

// The header's note comes from the document's kept channel flow: each change of the graph
// must reach it.
TEST_F(ParamPanelAttributes, TheHeadersReadNoteFollowsEditsUndoRedoAndRenames) {
    // This label belongs to the panel and not to a row, so the one pointer serves through all the
    // node changes and rebuilds below.
    auto* note = panel.findChild<QLabel*>(QStringLiteral("nodeNote"));
    ASSERT_TRUE(note);
    const QString ignored = QStringLiteral(
        "ⓘ reads the attribute lockId (reads), which no node upstream writes: it is ignored");
    panel.setNode("P2");
    EXPECT_EQ(note->text(), ignored);
    EXPECT_TRUE(note->isVisible());

    panel.setNode("P1");
    auto* writes = qobject_cast<QLineEdit*>(row("writes").editors.front());
    ASSERT_TRUE(writes);
    writes->selectAll();
    QTest::keyClicks(writes, QStringLiteral("lockId"));
    QTest::keyClick(writes, Qt::Key_Return);
    ASSERT_EQ(stored("P1", "writes"), "lockId");
    panel.setNode("P2");
    EXPECT_FALSE(note->isVisible()) << "after the edit";

    ASSERT_EQ(document->undo(), "");
    // Undo changes the document while P2 stays the shown node, so rebuild() is called to read the
    // state again at once.
    panel.rebuild();
    EXPECT_EQ(note->text(), ignored) << "after the undo";
    EXPECT_TRUE(note->isVisible());
    ASSERT_EQ(document->redo(), "");
    panel.rebuild();
    EXPECT_FALSE(note->isVisible()) << "after the redo";

    // Takes P1's write of lockId back first. With it in place the note would be hidden whatever
    // the rename did.
    ASSERT_EQ(document->undo(), "");
    ASSERT_EQ(document->renameNode("P2", "Reader"), "");
    panel.setNode("Reader");
    EXPECT_EQ(note->text(), ignored) << "after the rename";
    EXPECT_TRUE(note->isVisible());
}

} // namespace
} // namespace velloran::app::paneltest
