/*
 * Moves the open groom onto another mesh, either on this thread or on a worker, and reads marker
 * files. Both ways run transferOntoMesh() on a source taken from the document, which fills a
 * TransferOutcome, and both end in land(), the step that changes the document and the views. The
 * background way first takes the busy guard, then lends the work out and comes back through
 * finish(). That releases the guard and lands the outcome only if the transfer was not cancelled
 * and the document is still the one it started from.
 */
#include "app/window/TransferCommand.h"

#include "app/window/GroomShowing.h"
#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/RefreshReadings.h"
#include "app/window/WindowRefreshes.h"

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
    // A move that failed has no scene, and then `first` stays empty as well; land() reads `first`
    // only once landTransfer() has accepted the move.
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
    // Stays 1 when the move reports no steps, so the closing report then reads 1 of 1.
    std::size_t steps = 1;
    GroomDocument::MoveProgress moveSteps;
    if (progress)
        moveSteps = [&progress, &steps](std::size_t done, std::size_t total) {
            // A move of 4 steps is counted out of 5: its last step shows as 4 of 5, and the
            // evaluation's end below as 5 of 5.
            steps = total + 1;
            return progress(done, steps);
        };
    outcome.moved = GroomDocument::moveGroom(std::move(source), std::move(mesh), options,
                                             projectMaps, moveSteps);
    // There is nothing to evaluate; the outcome goes back as it is, for landTransfer() to give the
    // reason.
    if (!outcome.moved.scene)
        return;
    outcome.first = evaluateFirst(*outcome.moved.scene, view, time);
    if (progress)
        progress(steps, steps);
}

} // namespace

bool TransferCommand::transferGroom(const QString& meshPath, const TransferOptions& options,
                                    bool projectMaps) {
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to transfer"), true);
        return false;
    }
    // A groom landing from the background would replace the document under the transfer.
    if (host_.refuseIfBusy(MainWindow::tr("transferring the groom")))
        return false;
    host_.landPending();
    readings_.lastRequest.reset();
    if (!host_.backgroundWork()) {
        // Painted now, because the work below holds this thread until it is done. The empty
        // progress passed to it means that no steps are reported.
        host_.yieldStatus(MainWindow::tr("Transferring..."));
        const WaitCursor waiting;
        TransferOutcome outcome;
        transferOntoMesh(meshPath, host_.document()->transferSource(), options, projectMaps,
                         host_.viewRequest(), host_.document()->currentTime, {}, outcome);
        return land(meshPath, options.method, outcome);
    }

    // Taken here, where the document lives: the worker reads nothing else of it.
    auto source =
        std::make_shared<GroomDocument::TransferSource>(host_.document()->transferSource());
    // The Cancel button is found by its object name, so the name here must match the one the
    // Transfer window gives it. Without that window the guard gets no button.
    if (!host_.beginBusy(MainWindow::tr("transfer"),
                         transferWindow_
                             ? transferWindow_->findChild<QWidget*>(QStringLiteral("transferRun"))
                             : nullptr))
        return false;
    if (transferWindow_)
        transferWindow_->transferStarted();
    host_.note(MainWindow::tr("Transferring the groom onto %1... The groom shown stays "
                              "until the moved one is "
                              "ready")
                   .arg(QFileInfo(meshPath).fileName()));
    // Shared between the worker, which fills it, and the closing call, which reads it afterwards;
    // it lives as long as either holds it.
    auto outcome = std::make_shared<TransferOutcome>();
    // Kept only for finish() to compare with the document open by then.
    const GroomDocument* target = host_.document();
    EvaluationRequest view = host_.viewRequest();
    // A Cancel also ends the moved groom's evaluation at its next node.
    view.cancelled = host_.lender().stopFlag();
    // The work holds copies and shared pointers and captures no `this`, so it reaches neither the
    // window nor the live document. The other two functions do use the host, and so belong on the
    // user-interface thread.
    host_.lender().lend(
        [meshPath, source, options, projectMaps, view, time = host_.document()->currentTime,
         outcome](const BackgroundCommand::Progress& progress) {
            transferOntoMesh(meshPath, std::move(*source), options, projectMaps, view, time,
                             progress, *outcome);
        },
        [this](std::size_t done, std::size_t total) {
            host_.note(MainWindow::tr("Transferring... %1 of %2 steps done").arg(done).arg(total));
        },
        [this, target, meshPath, method = options.method, outcome] {
            finish(target, meshPath, method, *outcome);
        });
    return true;
}

void TransferCommand::finish(const GroomDocument* target, const QString& meshPath,
                             TransferMethod method, TransferOutcome& outcome) {
    // The target's address is compared but not followed, so it may name a document that has since
    // been closed. A groom opened meanwhile is treated like a Cancel, since the moved one no
    // longer belongs to what is shown.
    const bool cancelled = host_.lender().command().cancelRequested() || host_.document() != target;
    host_.endBusy();
    // When cancelled, land() is not called and the outcome goes unused. When land() fails it has
    // reported the reason itself, so the note below is for cancelling alone.
    const bool moved = !cancelled && land(meshPath, method, outcome);
    if (cancelled)
        host_.note(MainWindow::tr("Stopped the transfer: the groom shown stays as it was"));
    if (transferWindow_)
        transferWindow_->transferEnded(moved);
}

bool TransferCommand::land(const QString& meshPath, TransferMethod method,
                           TransferOutcome& outcome) {
    // Failures are sorted out in the order they can occur, the unreadable mesh and then the
    // refused move, both before any view is touched.
    if (!outcome.unreadable.isEmpty()) {
        host_.report(
            MainWindow::tr("Cannot read the mesh: %1 (%2)").arg(outcome.unreadable, meshPath),
            true);
        return false;
    }
    // Copied first, because the next line gives the moved groom away while the losses are told
    // only after it has landed.
    const std::vector<std::string> losses = outcome.moved.losses;
    const std::string refused = host_.document()->landTransfer(std::move(outcome.moved));
    if (!refused.empty()) {
        host_.report(MainWindow::tr("Cannot transfer the groom: %1 (%2)")
                         .arg(QString::fromStdString(refused), meshPath),
                     true);
        return false;
    }
    // A loss does not stop the transfer, so it is reported without asking for a dialog.
    for (const std::string& loss : losses)
        host_.report(QString::fromStdString(loss), false);

    // The lender hears of the new session before the views are shown the document, since readouts
    // such as StrandReadout reach the session through it.
    host_.lender().sessionReplaced();
    showing_.showLandedDocument(&*outcome.first);
    // The editor shown reads the new session's node stats and messages.
    if (refreshes_.graphVisible())
        refreshes_.setGraphVisible(true);

    // Noted last, so that it follows any loss reported above on the status line.
    host_.note(TransferWindow::transferredText(QFileInfo(meshPath).fileName(), method));
    return true;
}

// The size is checked before and after reading, so an oversized file is refused before it is
// parsed. `pairs` is assigned only from a parse that succeeded, which is why every failure leaves
// the caller's list as it was.
bool TransferCommand::readMarkers(const QString& path, std::vector<MarkerPair>& pairs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        host_.report(MainWindow::tr("Cannot read the markers file %1").arg(path), true);
        return false;
    }
    const auto tooBig = [&] {
        host_.report(MainWindow::tr(
                         "Cannot read the markers file %1: the file is bigger than any marker list")
                         .arg(path),
                     true);
        return false;
    };
    if (file.size() > qint64(presetTextLimit))
        return tooBig();
    // One byte past the limit at most, for a file that grew since its size was read.
    const QByteArray text = file.read(qint64(presetTextLimit) + 1);
    // A read that returns a byte array has no error value of its own: an empty one may mean an
    // empty file or a failure, so the file is asked.
    if (file.error() != QFileDevice::NoError) {
        host_.report(MainWindow::tr("Cannot read the markers file %1").arg(path), true);
        return false;
    }
    // A file 5 bytes over the limit is read to limit + 1, which is enough to refuse it; one of
    // exactly the limit passes both checks.
    if (qint64(text.size()) > qint64(presetTextLimit))
        return tooBig();
    try {
        pairs = parseMarkerPairs(text.toStdString());
    } catch (const std::exception& error) {
        host_.report(MainWindow::tr("Cannot read the markers file %1: %2")
                         .arg(path, QString::fromUtf8(error.what())),
                     true);
        return false;
    }
    return true;
}

} // namespace velloran::app
