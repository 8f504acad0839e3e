/*
 * Replaces the open groom's graph with the text of a file, or writes the groom to a given path,
 * each reporting failures and returning false. loadGraph checks size and read errors before
 * replaceGraph sees the text, then points the panels at the document again and refreshes what
 * depends on the graph.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/Presets.h"
#include "app/graph/NodeGraphView.h"
#include "app/panels/ParamPanel.h"

#include <QFile>

#include <exception>

namespace velloran::app {

bool MainWindow::loadGraph(const QString& path) {
    if (!document()) {
        report(tr("No groom open for the graph %1").arg(path), true);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(tr("Cannot read the graph %1").arg(path), true);
        return false;
    }
    // Refused before reading, and a device or pipe is read no further than the limit: no
    // groom's graph is that big, and a copied graph that big could not be pasted either.
    const auto tooBig = [&] {
        report(tr("Cannot use the graph %1: %2")
                   .arg(path, tr("the text is bigger than any groom's graph")),
               true);
        return false;
    };
    if (file.size() > qint64(presetTextLimit))
        return tooBig();
    // One byte past the limit is asked for, so that a text of exactly the limit passes and a
    // longer one shows itself even where size() did not tell.
    const QByteArray bytes = file.read(qint64(presetTextLimit) + 1);
    if (file.error() != QFileDevice::NoError) {
        report(tr("Cannot read the graph %1").arg(path), true);
        return false;
    }
    if (bytes.size() > qsizetype(presetTextLimit))
        return tooBig();
    const std::string failure = document()->replaceGraph(bytes.toStdString());
    if (!failure.empty()) {
        report(tr("Cannot use the graph %1: %2").arg(path, QString::fromStdString(failure)), true);
        return false;
    }
    // The document is the same object but its graph is new, so the parameter panels are given it
    // again. The graph view is included while it is visible.
    views_.nodeListParams->setDocument(document());
    views_.nodeParams->setDocument(document());
    if (graphVisible())
        views_.graphView->setDocument(document());
    refreshNodeList();
    refresh(false);
    refreshUndoRedo();
    refreshSelection();
    return true;
}

// Takes the path as given: no suffix is added and the recent files are not touched, unlike saveAs.
bool MainWindow::saveTo(const QString& path) {
    if (!document()) {
        report(tr("No groom open to save as %1").arg(path), true);
        return false;
    }
    try {
        document()->save(path.toStdString());
    } catch (const std::exception& error) {
        report(tr("Cannot save %1: %2").arg(path, QString::fromUtf8(error.what())), true);
        return false;
    }
    report(tr("Saved %1").arg(path), false);
    refreshTitle();
    return true;
}

} // namespace velloran::app
