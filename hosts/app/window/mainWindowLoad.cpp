#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/lending/FirstEvaluation.h"
#include "app/window/sameView.h"

namespace velloran::app {

void MainWindow::setBackgroundWork(bool on) { backgroundWork_ = on; }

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
