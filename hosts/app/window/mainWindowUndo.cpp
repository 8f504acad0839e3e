/*
 * Moves the open document through its undo history and brings the window's actions, overlay, title
 * and node list in line with the document. Undo and redo check that there is a step, then that
 * nothing is running, then let the document do the work and refresh the window. The refresh
 * methods read the document anew on each call and accept that none is open. The title is refreshed
 * as the last step of the undo/redo refresh, and the failure marks as the last step of a node list
 * rebuild.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/themeColors.h"
#include "app/window/nodeListText.h"
#include "app/window/undoMemorySetting.h"
#include "app/window/windowTitleText.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

#include <algorithm>

namespace velloran::app {
namespace {

// A row's text without the failure mark.
constexpr int unmarkedTextRole = Qt::UserRole + 1;

} // namespace

// The position counts the steps now applied, so 0 leaves nothing to undo. That check comes before
// the busy one, so with nothing to undo no busy message appears.
void MainWindow::undo() {
    if (!document() || document()->undoPosition() == 0)
        return;
    if (refuseIfBusy(tr("undoing")))
        return;
    const std::string message = document()->undo();
    // A non-empty result is reported as an error, but the refreshes below run in either case, so
    // the window shows whatever state the document is in.
    if (!message.empty())
        report(QString::fromStdString(message), true);
    graphChanged();
    refreshSelection();
}

// Mirror of undo at the other end of the history: with 3 steps, position 3 has nothing to redo,
// while position 2 redoes the third step.
void MainWindow::redo() {
    if (!document() || document()->undoPosition() >= document()->undoSteps().size())
        return;
    if (refuseIfBusy(tr("redoing")))
        return;
    const std::string message = document()->redo();
    if (!message.empty())
        report(QString::fromStdString(message), true);
    graphChanged();
    refreshSelection();
}

// Zero and negative sizes are ignored before anything is stored. The limit is stored even with no
// document open.
void MainWindow::setUndoMemory(int megabytes) {
    if (megabytes <= 0)
        return;
    storeUndoMemoryLimit(megabytes);
    if (document()) {
        // Takes the limit back from the settings, so the document works with the value as stored.
        document()->setUndoMemoryLimit(storedUndoMemoryLimit());
        refreshUndoRedo();
    }
    // The menu's size entries share one object name and carry their megabytes as data. Each is set
    // on or off here, so a size that has no entry leaves them all unchecked.
    if (actions_.menu)
        for (QAction* action : actions_.menu->findChildren<QAction*>(QStringLiteral("undoMemory")))
            action->setChecked(action->data().toInt() == megabytes);
    note(tr("Undo history: up to %1").arg(undoMemoryText(megabytes)));
}

// With 3 steps and position 1 both actions are on; at position 0 only redo, at 3 only undo.
// Without a document both are off and show their plain names.
void MainWindow::refreshUndoRedo() {
    const bool open = document() != nullptr;
    const bool canUndo = open && document()->undoPosition() > 0;
    const bool canRedo = open && document()->undoPosition() < document()->undoSteps().size();
    actions_.undoAction->setEnabled(canUndo);
    actions_.redoAction->setEnabled(canRedo);
    actions_.undoAction->setText(canUndo ? QString::fromStdString(document()->undoText())
                                         : tr("Undo"));
    actions_.redoAction->setText(canRedo ? QString::fromStdString(document()->redoText())
                                         : tr("Redo"));
    for (QAction* action : {actions_.saveAction, actions_.saveAsAction, actions_.exportAction,
                            actions_.saveImageAction, actions_.transferAction,
                            actions_.referenceAction, actions_.deleteGuidesAction})
        action->setEnabled(open);
    // Reloading needs a file to read again, so a document with no path yet keeps this off.
    actions_.reloadAction->setEnabled(open && !document()->filePath.empty());
    // Reads the labels back from the actions, so their texts must be set above before this call.
    views_.overlay->setUndoRedo(canUndo, canRedo,
                                actions_.undoAction->text() + QStringLiteral(" (Ctrl+Z)"),
                                actions_.redoAction->text() + QStringLiteral(" (Ctrl+Y)"));
    refreshTitle();
}

// Without a document the name stays empty and modified is false; a document with no path gets a
// placeholder name. The title bar and the overlay receive the same pair, so they cannot disagree.
void MainWindow::refreshTitle() {
    QString name;
    if (document())
        name = document()->filePath.empty()
                   ? QStringLiteral("untitled.groom")
                   : QFileInfo(QString::fromStdString(document()->filePath)).fileName();
    const bool modified = document() && document()->modified;
    setWindowTitle(windowTitleText(name, modified));
    views_.overlay->setDocumentState(name, modified);
}

// Rebuilds the rows from the document's nodes and selects the earlier node again by name, since
// its row number may have changed.
void MainWindow::refreshNodeList() {
    const QListWidgetItem* current = views_.nodeList->currentItem();
    // The name is copied before the list is cleared, because clearing deletes the item that
    // current points to.
    const QString kept = current ? current->data(Qt::UserRole).toString() : QString();
    // Keeps the clearing and filling from sending selection signals for a half-built list.
    views_.nodeList->blockSignals(true);
    views_.nodeList->clear();
    int keptRow = -1;
    if (document())
        for (const NodeSummary& node : document()->nodes()) {
            auto* item = new QListWidgetItem(nodeListText(node), views_.nodeList);
            const QString name = QString::fromStdString(node.name);
            item->setData(Qt::UserRole, name);
            // Keeps the plain text beside the shown one, so that markNodeList can add and remove
            // its mark without building the text again.
            item->setData(unmarkedTextRole, item->text());
            // The item was appended on construction, so its row is the last one. An empty kept
            // name matches no node.
            if (!kept.isEmpty() && name == kept)
                keptRow = views_.nodeList->count() - 1;
        }
    views_.nodeList->blockSignals(false);
    // Signals are on again here, so listeners do hear of the restored row. If the node is gone, no
    // row is restored.
    if (keptRow >= 0)
        views_.nodeList->setCurrentRow(keptRow);
    QListWidget& list = *views_.nodeList;
    // An empty list has no row to measure, so one line of text stands in. For example, 5 rows of
    // 20 pixels with a frame of 1 give a maximum height of 102.
    const int rowHeight = list.count() > 0 ? list.sizeHintForRow(0) : list.fontMetrics().height();
    list.setMaximumHeight(std::max(list.count(), 1) * rowHeight + 2 * list.frameWidth());
    markNodeList();
}

// Can run again on the same rows: each pass starts from the stored plain text, so marks never pile
// up and a node whose message is gone loses its mark.
void MainWindow::markNodeList() {
    const std::vector<std::pair<std::string, std::string>> messages =
        document() ? document()->messages() : std::vector<std::pair<std::string, std::string>>{};
    for (int row = 0; row < views_.nodeList->count(); ++row) {
        QListWidgetItem* item = views_.nodeList->item(row);
        const std::string name = item->data(Qt::UserRole).toString().toStdString();
        // Messages are matched by node name, and the first one found becomes the tooltip.
        const auto found = std::find_if(messages.begin(), messages.end(),
                                        [&](const auto& message) { return message.first == name; });
        const QString text = item->data(unmarkedTextRole).toString();
        if (found == messages.end()) {
            item->setText(text);
            item->setToolTip(QString());
            // An invalid variant removes the item's own colour, so the row falls back to the
            // list's normal text colour.
            item->setData(Qt::ForegroundRole, QVariant());
            continue;
        }
        item->setText(text + QStringLiteral("  ⚠"));
        item->setToolTip(QString::fromStdString(found->second));
        item->setForeground(theme::errorColor());
    }
}

} // namespace velloran::app
