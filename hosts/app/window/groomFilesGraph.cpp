#include "app/window/GroomFiles.h"

#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/Presets.h"
#include "app/graph/NodeGraphView.h"
#include "app/panels/ParamPanel.h"

#include <QFile>

#include <exception>

namespace velloran::app {

bool GroomFiles::loadGraph(const QString& path) {
    if (!window_.document()) {
        window_.report(MainWindow::tr("No groom open for the graph %1").arg(path), true);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        window_.report(MainWindow::tr("Cannot read the graph %1").arg(path), true);
        return false;
    }
    // Refused before reading, and a device or pipe is read no further than the limit: no
    // groom's graph is that big, and a copied graph that big could not be pasted either.
    const auto tooBig = [&] {
        window_.report(MainWindow::tr("Cannot use the graph %1: %2")
                           .arg(path, MainWindow::tr("the text is bigger than any groom's graph")),
                       true);
        return false;
    };
    if (file.size() > qint64(presetTextLimit))
        return tooBig();
    const QByteArray bytes = file.read(qint64(presetTextLimit) + 1);
    if (file.error() != QFileDevice::NoError) {
        window_.report(MainWindow::tr("Cannot read the graph %1").arg(path), true);
        return false;
    }
    if (bytes.size() > qsizetype(presetTextLimit))
        return tooBig();
    const std::string failure = window_.document()->replaceGraph(bytes.toStdString());
    if (!failure.empty()) {
        window_.report(MainWindow::tr("Cannot use the graph %1: %2")
                           .arg(path, QString::fromStdString(failure)),
                       true);
        return false;
    }
    window_.views_.nodeListParams->setDocument(window_.document());
    window_.views_.nodeParams->setDocument(window_.document());
    if (window_.graphVisible())
        window_.views_.graphView->setDocument(window_.document());
    window_.refreshNodeList();
    window_.refresh(false);
    window_.refreshUndoRedo();
    window_.refreshSelection();
    return true;
}

bool GroomFiles::saveTo(const QString& path) {
    if (!window_.document()) {
        window_.report(MainWindow::tr("No groom open to save as %1").arg(path), true);
        return false;
    }
    try {
        window_.document()->save(path.toStdString());
    } catch (const std::exception& error) {
        window_.report(
            MainWindow::tr("Cannot save %1: %2").arg(path, QString::fromUtf8(error.what())), true);
        return false;
    }
    window_.report(MainWindow::tr("Saved %1").arg(path), false);
    window_.refreshTitle();
    return true;
}

} // namespace velloran::app
