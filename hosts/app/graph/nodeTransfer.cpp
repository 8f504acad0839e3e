#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"
#include "app/graph/graphGeometry.h"
#include "app/ui/countText.h"
#include "graph/libraryReference.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>

namespace velloran::app {

namespace {

// Several imported nodes are stepped so that none hides another.
constexpr double kImportStep = 30.0;

// The local node files a drag carries, in its order.
QStringList nodeFilesIn(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.endsWith(QStringLiteral(".vlnode"), Qt::CaseInsensitive))
            files.push_back(path);
    }
    return files;
}

// The number of entries of the clipboard text's "nodes"; 0 for text that is not such JSON.
int copiedNodeCount(const std::string& text) {
    const nlohmann::json copied = nlohmann::json::parse(text, nullptr, false);
    if (!copied.is_object())
        return 0;
    const auto nodes = copied.find("nodes");
    return nodes != copied.end() && nodes->is_array() ? int(nodes->size()) : 0;
}

} // namespace

void NodeGraphView::copySelected() {
    if (document_ == nullptr)
        return;
    std::vector<std::string> names = state_.selection;
    if (names.empty() && !state_.currentNode.empty())
        names.push_back(state_.currentNode);
    const std::string text = document_->copyNodes(names);
    if (text.empty()) {
        emit message(tr("Select the nodes to copy (the output node is one of a kind)"));
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
    emit message(tr("Copied %1").arg(countText(copiedNodeCount(text), tr("node"), tr("nodes"))));
}

void NodeGraphView::pasteFromClipboard() {
    if (document_ == nullptr)
        return;
    pasteNodesAndSelect(QGuiApplication::clipboard()->text(QClipboard::Clipboard).toStdString());
}

void NodeGraphView::pasteNodesAndSelect(const std::string& text) {
    std::vector<std::string> created;
    const std::string result = document_->pasteNodes(text, graphgeometry::pasteOffsetX,
                                                     graphgeometry::pasteOffsetY, &created);
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return;
    }
    emit edited();
    reload();
    setSelection(created);
}

std::vector<std::string> NodeGraphView::importNodeFiles(const QStringList& files,
                                                        const QPointF& viewPoint) {
    std::vector<std::string> added;
    if (document_ == nullptr)
        return added;
    const QPointF point =
        std::isnan(viewPoint.x()) ? QPointF(width() * 0.5, height() * 0.5) : viewPoint;
    QPointF scene = state_.toScene(point);
    for (const QString& file : files) {
        std::string id;
        std::string result = document_->importLibraryNode(file.toStdString(), &id);
        std::string name;
        if (result.empty())
            result = document_->addNode(libraryTypeOf(id), float(scene.x()), float(scene.y()),
                                        &name, {});
        if (!result.empty()) {
            emit message(QString::fromStdString(result));
            continue;
        }
        added.push_back(name);
        scene += QPointF(kImportStep, kImportStep);
    }
    if (!added.empty()) {
        reload();
        selectNode(added.back());
        emit edited();
    }
    return added;
}

void NodeGraphView::importNodesFromDialog(const QPointF& viewPoint) {
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Import Node"), QString(),
                                                            tr("Velloran nodes (*.vlnode)"));
    if (!files.isEmpty())
        importNodeFiles(files, viewPoint);
}

void NodeGraphView::dragEnterEvent(QDragEnterEvent* event) {
    if (nodeFilesIn(event->mimeData()).isEmpty()) {
        QWidget::dragEnterEvent(event);
        return;
    }
    event->acceptProposedAction();
}

void NodeGraphView::dropEvent(QDropEvent* event) {
    const QStringList files = nodeFilesIn(event->mimeData());
    if (files.isEmpty()) {
        QWidget::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    importNodeFiles(files, event->position());
}

} // namespace velloran::app
