/*
 * Brings the outcome of a first evaluation into the window: a failure is only reported, while a
 * result is shown and then refreshed if the view has moved on from its request.
 */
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
    showEvaluation(*first.result, first.request, first.evaluateMs, false, false);
    // The view changed while the groom was made.
    if (!sameView(first.request, viewRequest()))
        refresh(false);
}

} // namespace velloran::app
