#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/document/Presets.h"
#include "app/graph/NodeGraphView.h"
#include "app/lending/BackgroundCommand.h"
#include "app/lending/FirstEvaluation.h"
#include "app/meshfile/readMeshFile.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/tools/TransferWindow.h"
#include "app/viewport/Viewport.h"
#include "app/window/OffscreenView.h"
#include "app/window/WaitCursor.h"
#include "display/DisplayBuilder.h"
#include "mesh/MarkerPair.h"
#include "mesh/ScalpTransfer.h"
#include "mesh/TransferMethod.h"
#include "session/GroomSession.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace velloran::app {

// What a transfer's work hands back: the moved groom and its first evaluation, or why the mesh
// could not be read.
struct TransferOutcome {
    // Empty when the mesh was read.
    QString unreadable;
    GroomDocument::MovedGroom moved;
    // Made when the groom moved.
    std::optional<FirstEvaluation> first;
};

namespace {

// The mesh read, the groom moved onto it from the source alone and evaluated once with the view's
// request at `time`, so any thread may run it. The evaluation is a step beyond the move's.
void transferOntoMesh(const QString& meshPath, GroomDocument::TransferSource source,
                      const TransferOptions& options, bool projectMaps,
                      const EvaluationRequest& view, double time,
                      const GroomDocument::MoveProgress& progress, TransferOutcome& outcome) {
    std::shared_ptr<const ScalpMesh> mesh;
    try {
        mesh = readMeshFile(meshPath.toStdString());
    } catch (const std::exception& error) {
        outcome.unreadable = QString::fromUtf8(error.what());
        return;
    }
    std::size_t steps = 1;
    GroomDocument::MoveProgress moveSteps;
    if (progress)
        moveSteps = [&progress, &steps](std::size_t done, std::size_t total) {
            steps = total + 1;
            return progress(done, steps);
        };
    outcome.moved = GroomDocument::moveGroom(std::move(source), std::move(mesh), options,
                                             projectMaps, moveSteps);
    if (!outcome.moved.scene)
        return;
    outcome.first = evaluateFirst(*outcome.moved.scene, view, time);
    if (progress)
        progress(steps, steps);
}

} // namespace

bool MainWindow::transferGroom(const QString& meshPath, const TransferOptions& options,
                               bool projectMaps) {
    if (!document()) {
        report(tr("No groom open to transfer"), true);
        return false;
    }
    // A groom landing from the background would replace the document under the transfer.
    if (refuseIfBusy(tr("transferring the groom")))
        return false;
    landPending();
    readings_.lastRequest.reset();
    if (!backgroundWork_) {
        yieldStatus(tr("Transferring..."));
        const WaitCursor waiting;
        TransferOutcome outcome;
        transferOntoMesh(meshPath, document()->transferSource(), options, projectMaps,
                         viewRequest(), document()->currentTime, {}, outcome);
        return landGroomTransfer(meshPath, options.method, outcome);
    }

    // Taken here, where the document lives: the worker reads nothing else of it.
    auto source = std::make_shared<GroomDocument::TransferSource>(document()->transferSource());
    beginBusy(tr("transfer"),
              transferWindow_ ? transferWindow_->findChild<QWidget*>(QStringLiteral("transferRun"))
                              : nullptr);
    if (transferWindow_)
        transferWindow_->transferStarted();
    note(tr("Transferring the groom onto %1... The groom shown stays until the moved one is "
            "ready")
             .arg(QFileInfo(meshPath).fileName()));
    auto outcome = std::make_shared<TransferOutcome>();
    const GroomDocument* target = document();
    EvaluationRequest view = viewRequest();
    // A Cancel also ends the moved groom's evaluation at its next node.
    view.cancelled = lender_.stopFlag();
    return lender_.lend(
        [meshPath, source, options, projectMaps, view, time = document()->currentTime,
         outcome](const BackgroundCommand::Progress& progress) {
            transferOntoMesh(meshPath, std::move(*source), options, projectMaps, view, time,
                             progress, *outcome);
        },
        [this](std::size_t done, std::size_t total) {
            note(tr("Transferring... %1 of %2 steps done").arg(done).arg(total));
        },
        [this, target, meshPath, method = options.method, outcome] {
            finishTransfer(target, meshPath, method, *outcome);
        });
}

void MainWindow::finishTransfer(const GroomDocument* target, const QString& meshPath,
                                TransferMethod method, TransferOutcome& outcome) {
    const bool cancelled = lender_.command().cancelRequested() || document() != target;
    endBusy();
    const bool moved = !cancelled && landGroomTransfer(meshPath, method, outcome);
    if (cancelled)
        note(tr("Stopped the transfer: the groom shown stays as it was"));
    if (transferWindow_)
        transferWindow_->transferEnded(moved);
}

bool MainWindow::landGroomTransfer(const QString& meshPath, TransferMethod method,
                                   TransferOutcome& outcome) {
    if (!outcome.unreadable.isEmpty()) {
        report(tr("Cannot read the mesh: %1 (%2)").arg(outcome.unreadable, meshPath), true);
        return false;
    }
    const std::vector<std::string> losses = outcome.moved.losses;
    const std::string refused = document()->landTransfer(std::move(outcome.moved));
    if (!refused.empty()) {
        report(
            tr("Cannot transfer the groom: %1 (%2)").arg(QString::fromStdString(refused), meshPath),
            true);
        return false;
    }
    for (const std::string& loss : losses)
        report(QString::fromStdString(loss), false);

    lender_.sessionReplaced();
    showLandedDocument(&*outcome.first);
    // The editor shown reads the new session's node stats and messages.
    if (graphVisible())
        setGraphVisible(true);

    note(tr("Transferred the groom onto %1 (%2)")
             .arg(QString::fromUtf8(transferMethodName(method)), QFileInfo(meshPath).fileName()));
    return true;
}

bool MainWindow::readMarkers(const QString& path, std::vector<MarkerPair>& pairs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(tr("Cannot read the markers file %1").arg(path), true);
        return false;
    }
    const auto tooBig = [&] {
        report(tr("Cannot read the markers file %1: the file is bigger than any marker list")
                   .arg(path),
               true);
        return false;
    };
    if (file.size() > qint64(presetTextLimit))
        return tooBig();
    // One byte past the limit at most, for a file that grew since its size was read.
    const QByteArray text = file.read(qint64(presetTextLimit) + 1);
    if (file.error() != QFileDevice::NoError) {
        report(tr("Cannot read the markers file %1").arg(path), true);
        return false;
    }
    if (qint64(text.size()) > qint64(presetTextLimit))
        return tooBig();
    try {
        pairs = parseMarkerPairs(text.toStdString());
    } catch (const std::exception& error) {
        report(tr("Cannot read the markers file %1: %2").arg(path, QString::fromUtf8(error.what())),
               true);
        return false;
    }
    return true;
}

} // namespace velloran::app
