/*
 * Changes the node graph or its view from text such as a parameter assignment or a node name. Each
 * command first needs an open document; it reports a failure to the user and returns false, or
 * returns true once done. The two that edit the document call graphChanged afterwards, so that the
 * rest of the window follows, while the other two make the Graph Editor visible before using it.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/graph/NodeGraphView.h"
#include "app/window/ScriptedInput.h"

#include <QPointF>

#include <algorithm>

namespace velloran::app {

bool MainWindow::setParam(const QString& text) {
    if (!document()) {
        report(tr("No groom open for %1").arg(text), true);
        return false;
    }
    const std::variant<ParamAssignment, QString> parsed = parseParamAssignment(text);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        report(*message, true);
        return false;
    }
    const ParamAssignment& assignment = std::get<ParamAssignment>(parsed);
    // The document's setParam and setBypass answer with an empty string on success and with the
    // reason otherwise, so graphChanged is reached after a real edit.
    const std::string failure =
        document()->setParam(assignment.node, assignment.param, assignment.value, true);
    if (!failure.empty()) {
        report(tr("Cannot set %1: %2").arg(text, QString::fromStdString(failure)), true);
        return false;
    }
    graphChanged();
    return true;
}

bool MainWindow::setBypass(const QString& node) {
    if (!document()) {
        report(tr("No groom open to bypass %1").arg(node), true);
        return false;
    }
    const std::string failure = document()->setBypass(node.toStdString(), true);
    if (!failure.empty()) {
        report(tr("Cannot bypass %1: %2").arg(node, QString::fromStdString(failure)), true);
        return false;
    }
    graphChanged();
    return true;
}

bool MainWindow::selectNode(const QString& node) {
    if (!document()) {
        report(tr("No groom open: no node '%1' to select").arg(node), true);
        return false;
    }
    const std::string name = node.toStdString();
    // Checked against the document's nodes before the editor is shown, so an unknown name leaves
    // the view as it was.
    const std::vector<NodeSummary> rows = document()->nodes();
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const NodeSummary& row) { return row.name == name; })) {
        report(tr("No node '%1' in the graph").arg(node), true);
        return false;
    }
    if (!graphVisible())
        setGraphVisible(true);
    views_.graphView->selectNode(name);
    return true;
}

bool MainWindow::showSearch(const QString& text) {
    if (!document()) {
        report(tr("No groom open: no Graph Editor to search"), true);
        return false;
    }
    setGraphVisible(true);
    // The position is a share of the view's size: 1000 by 800 gives (350, 200).
    views_.graphView->showAddNode(
        QPointF(0.35 * views_.graphView->width(), 0.25 * views_.graphView->height()));
    views_.graphView->searchNodes(text);
    return true;
}

} // namespace velloran::app
