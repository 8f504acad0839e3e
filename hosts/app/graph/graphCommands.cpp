/*
 * Passes edits to the document and brings the view back in line with it. The document answers with
 * text: empty means done, anything else is the refusal, which is shown through message. A reload
 * then rebuilds the items from the document, so item indices and references taken before a command
 * must not be used after it.
 */
#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"

namespace velloran::app {

// On a refusal neither edited nor a reload follows, so the view keeps its items as they were.
void NodeGraphView::finishEdit(const std::string& result) {
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return;
    }
    emit edited();
    reload();
}

void NodeGraphView::setNodeBypass(const std::string& node, bool bypass) {
    if (document_)
        finishEdit(document_->setBypass(node, bypass));
}

void NodeGraphView::setNodeEvaluation(const std::string& node, const std::string& mode) {
    if (document_)
        finishEdit(document_->setEvaluation(node, mode));
}

void NodeGraphView::setOutputToCurrent() {
    if (document_ && !state_.currentNode.empty())
        finishEdit(document_->setOutputNode(state_.currentNode));
}

void NodeGraphView::setBackdropColorAt(int index, const QColor& color) {
    if (!document_)
        return;
    const std::string result =
        document_->setBackdropColor(index, color.red(), color.green(), color.blue());
    if (!result.empty())
        emit message(QString::fromStdString(result));
    reload();
}

void NodeGraphView::deleteBackdropAt(int index) {
    if (!document_)
        return;
    const std::string result = document_->removeBackdrop(index);
    if (!result.empty())
        emit message(QString::fromStdString(result));
    // Once the list is shorter the index would name another backdrop or none, so it is dropped
    // before the reload.
    state_.selectedBackdrop = -1;
    reload();
}

void NodeGraphView::tidyLayout() {
    if (!document_)
        return;
    const std::string result = document_->tidyLayout();
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return;
    }
    // The automatic places and the framing are forgotten, so the reload frames the tidied graph.
    state_.placedPositions.clear();
    state_.framed = false;
    emit edited();
    reload();
}

void NodeGraphView::updateFromLibrary(const std::string& node) {
    if (!document_)
        return;
    const std::string result = document_->updateLibraryNode(node, std::string());
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return;
    }
    reload();
    emit edited();
}

} // namespace velloran::app
