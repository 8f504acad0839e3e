/*
 * Replaces the open groom's graph from a text file, and saves the groom to a path. Both need an
 * open document, report failures through the host with true as the second argument, and return
 * false. Views and title are refreshed only after the document call has succeeded, so a failure
 * leaves them as they were.
 */
#include "app/window/GroomFiles.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/document/Presets.h"
#include "app/graph/NodeGraphView.h"
#include "app/panels/ParamPanel.h"

#include <QFile>

#include <exception>

namespace velloran::app {

bool GroomFiles::loadGraph(const QString& path) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open for the graph %1").arg(path), true);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        host_.report(MainWindow::tr("Cannot read the graph %1").arg(path), true);
        return false;
    }
    // Refused before reading, and a device or pipe is read no further than the limit: no
    // groom's graph is that big, and a copied graph that big could not be pasted either.
    const auto tooBig = [&] {
        host_.report(MainWindow::tr("Cannot use the graph %1: %2")
                         .arg(path, MainWindow::tr("the text is bigger than any groom's graph")),
                     true);
        return false;
    };
    // Turns an ordinary large file away without reading it. A pipe or device may report no useful
    // size, so the length is tested again after the read.
    if (file.size() > qint64(presetTextLimit))
        return tooBig();
    // The one extra byte tells a text of exactly the limit, which is accepted, from a longer one.
    const QByteArray bytes = file.read(qint64(presetTextLimit) + 1);
    // A failed read can still return some bytes, so this check keeps a partial text from reaching
    // the document.
    if (file.error() != QFileDevice::NoError) {
        host_.report(MainWindow::tr("Cannot read the graph %1").arg(path), true);
        return false;
    }
    if (bytes.size() > qsizetype(presetTextLimit))
        return tooBig();
    // An empty string means the graph was replaced; otherwise it holds the reason, which is passed
    // on to the user.
    const std::string failure = host_.document()->replaceGraph(bytes.toStdString());
    if (!failure.empty()) {
        host_.report(MainWindow::tr("Cannot use the graph %1: %2")
                         .arg(path, QString::fromStdString(failure)),
                     true);
        return false;
    }
    views_.nodeListParams->setDocument(host_.document());
    views_.nodeParams->setDocument(host_.document());
    // A hidden graph view is not given the document here.
    if (refreshes_.graphVisible())
        views_.graphView->setDocument(host_.document());
    // All an edit of the graph refreshes: a graph that reads the time shows the timeline.
    refreshes_.graphChanged();
    refreshes_.refreshSelection();
    return true;
}

bool GroomFiles::saveTo(const QString& path) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to save as %1").arg(path), true);
        return false;
    }
    try {
        // A failed save arrives as an exception and is turned into a report here, so it does not
        // reach the caller.
        host_.document()->save(path.toStdString());
    } catch (const std::exception& error) {
        host_.report(
            MainWindow::tr("Cannot save %1: %2").arg(path, QString::fromUtf8(error.what())), true);
        return false;
    }
    host_.report(MainWindow::tr("Saved %1").arg(path), false);
    refreshes_.refreshTitle();
    return true;
}

} // namespace velloran::app
