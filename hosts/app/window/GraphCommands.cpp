/*
 * Applies single edits and views to the node graph by name and answers whether each took effect.
 * Each command first refuses, with a report, when no groom is open. The two edits go to the
 * document, which answers with an error text that is empty on success, and then announce the
 * change through the refreshes. The two views show the editor before they act on it.
 */
#include "app/window/GraphCommands.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/window/ScriptedInput.h"

#include <QPointF>

#include <algorithm>

namespace velloran::app {

bool GraphCommands::setParam(const QString& text) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open for %1").arg(text), true);
        return false;
    }
    // The parse gives either the assignment or a message ready to report, so a malformed text
    // stops here and the document is not touched.
    const std::variant<ParamAssignment, QString> parsed = parseParamAssignment(text);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        host_.report(*message, true);
        return false;
    }
    const ParamAssignment& assignment = std::get<ParamAssignment>(parsed);
    const std::string failure =
        host_.document()->setParam(assignment.node, assignment.param, assignment.value, true);
    if (!failure.empty()) {
        host_.report(MainWindow::tr("Cannot set %1: %2").arg(text, QString::fromStdString(failure)),
                     true);
        return false;
    }
    // Reached after a successful edit only; a refused one leaves the views as they are.
    refreshes_.graphChanged();
    return true;
}

// Switches the bypass on; there is no way here to switch it off.
bool GraphCommands::setBypass(const QString& node) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to bypass %1").arg(node), true);
        return false;
    }
    const std::string failure = host_.document()->setBypass(node.toStdString(), true);
    if (!failure.empty()) {
        host_.report(
            MainWindow::tr("Cannot bypass %1: %2").arg(node, QString::fromStdString(failure)),
            true);
        return false;
    }
    refreshes_.graphChanged();
    return true;
}

bool GraphCommands::selectNode(const QString& node) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open: no node '%1' to select").arg(node), true);
        return false;
    }
    const std::string name = node.toStdString();
    const std::vector<NodeSummary> rows = host_.document()->nodes();
    // Checked here so that a misspelt name is reported and the editor isn't opened for it. The
    // comparison minds case.
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const NodeSummary& row) { return row.name == name; })) {
        host_.report(MainWindow::tr("No node '%1' in the graph").arg(node), true);
        return false;
    }
    if (!refreshes_.graphVisible())
        refreshes_.setGraphVisible(true);
    views_.graphView->selectNode(name);
    return true;
}

bool GraphCommands::showSearch(const QString& text) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open: no Graph Editor to search"), true);
        return false;
    }
    refreshes_.setGraphVisible(true);
    // The popup is placed 35% across and 25% down the view, so at (350, 200) in a view of 1000 by
    // 800. It is opened before searchNodes hands over the text.
    views_.graphView->showAddNode(
        QPointF(0.35 * views_.graphView->width(), 0.25 * views_.graphView->height()));
    views_.graphView->searchNodes(text);
    return true;
}

} // namespace velloran::app
