#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/window/FirstEvaluation.h"
#include "app/window/GroomLoad.h"
#include "app/window/sameView.h"

#include <QGuiApplication>
#include <QTimer>

namespace velloran::app {

void MainWindow::setBackgroundWork(bool on) { backgroundWork_ = on; }

bool MainWindow::loading() const { return groomLoad_->running(); }

bool MainWindow::refuseIfLoading(const QString& action) {
    if (!groomLoad_->running())
        return false;
    report(tr("Wait for the groom to be ready (or Cancel it) before %1").arg(action), true);
    return true;
}

bool MainWindow::startLoad(const GroomMaking& making) {
    EvaluationRequest request = viewRequest();
    // A new groom is shown from its output: the view node goes with the old one.
    request.viewNode.clear();
    if (!groomLoad_->start(making.make, request, [this, making](LoadedGroom loaded) {
            landLoad(making, std::move(loaded));
        }))
        return false;
    loadAction_ = making.action;
    loadClock_.start();
    note(loadAction_ + QStringLiteral("..."));
    overlay_->showPrompt(loadAction_,
                         tr("Reading the file and evaluating the groom. The groom shown stays "
                            "until the new one is ready."),
                         {{tr("Cancel"), false, [this] { cancelLoad(); }}});
    loadTicker_->start();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    return true;
}

void MainWindow::cancelLoad() {
    if (!groomLoad_->running())
        return;
    groomLoad_->cancel();
    endLoadFeedback();
    note(tr("Stopped: %1. The groom shown stays").arg(loadAction_.toLower()));
}

void MainWindow::tickLoad() {
    note(tr("%1... %2 s").arg(loadAction_, QString::number((loadClock_.elapsed() + 500) / 1000)));
}

void MainWindow::endLoadFeedback() {
    loadTicker_->stop();
    QGuiApplication::restoreOverrideCursor();
    overlay_->hidePrompt();
}

void MainWindow::landLoad(const GroomMaking& making, LoadedGroom loaded) {
    endLoadFeedback();
    if (!loaded.document) {
        making.failed(QString::fromStdString(loaded.error));
        return;
    }
    std::unique_ptr<GroomDocument> next = std::move(loaded.document);
    setDocument(std::move(next), &loaded);
    making.landed();
}

void MainWindow::showFirstEvaluation(const FirstEvaluation& first) {
    if (!first.result) {
        report(QString::fromStdString(first.evaluationError), true);
        return;
    }
    readings_.lastRefreshMs = first.evaluateMs;
    lastRequest_ = first.request;
    lastRequest_->time = document_->currentTime;
    showResult(*first.result, first.request, false, false);
    // The view changed while the groom was made.
    if (!sameView(first.request, viewRequest()))
        refresh(false);
}

} // namespace velloran::app
