#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lending/FirstEvaluation.h"
#include "app/window/sameView.h"

namespace velloran::app {

void MainWindow::setBackgroundWork(bool on) { backgroundWork_ = on; }

bool MainWindow::startLoad(const GroomMaking& making) {
    EvaluationRequest request = viewRequest();
    // A new groom is shown from its output: the view node goes with the old one.
    request.viewNode.clear();
    if (!lender_.startLoad(making.make, request, making.action, [this, making](LoadedGroom loaded) {
            landLoad(making, std::move(loaded));
        }))
        return false;
    loadFeedback_.start(making.action, [this] { cancelLoad(); });
    return true;
}

void MainWindow::cancelLoad() {
    if (!lender_.loading())
        return;
    lender_.cancelLoad();
    loadFeedback_.end();
    note(tr("Stopped: %1. The groom shown stays").arg(lender_.loadAction().toLower()));
}

void MainWindow::landLoad(const GroomMaking& making, LoadedGroom loaded) {
    loadFeedback_.end();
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
    ++readings_.evaluationsShown;
    readings_.lastRequest = first.request;
    readings_.lastRequest->time = document()->currentTime;
    showResult(*first.result, first.request, false, false);
    // The view changed while the groom was made.
    if (!sameView(first.request, viewRequest()))
        refresh(false);
}

} // namespace velloran::app
