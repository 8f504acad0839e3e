/*
 * Brackets a long command: beginBusy settles what could still write to the groom, lends the
 * session and sets the busy cursor; endBusy takes both back and may close the window. In between,
 * refuseIfBusy turns other actions away with a message, and cancelBusy passes on a cancel from the
 * export, cards or timeline panel. A beginBusy that returned true needs its endBusy.
 */
#include "app/window/MainWindow.h"

#include "app/graph/NodeGraphView.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace velloran::app {

void MainWindow::landTypedEdits(const QWidget* keepFocus) {
    // A field's value commits on leaving the focus, which would otherwise come while the groom
    // is lent and be refused.
    if (QWidget* focused = QApplication::focusWidget();
        focused && !(keepFocus && keepFocus->isAncestorOf(focused)))
        focused->clearFocus();
    views_.graphView->applyPendingScript();
}

bool MainWindow::beginBusy(const QString& job, QWidget* cancel) {
    landTypedEdits(nullptr);
    // Each played frame writes the groom's time, which the command reads.
    views_.overlay->timeline()->setPlaying(false);
    if (!lender_.beginCommand(job, cancel)) {
        const QString refused = lender_.refusal(tr("starting the %1").arg(job));
        // The start can fail although the lender has no refusal to give; that case is reported as
        // the former command still ending.
        report(refused.isEmpty()
                   ? tr("The last long command is still ending: start the %1 again").arg(job)
                   : refused,
               true);
        return false;
    }
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    return true;
}

// Does nothing when no command holds the session, so a second call cannot take off an override
// cursor that beginBusy did not set.
void MainWindow::endBusy() {
    if (lender_.sessionFree())
        return;
    QGuiApplication::restoreOverrideCursor();
    // The close waits for the event loop, so the window does not close under the callers still on
    // the stack.
    if (lender_.endCommand())
        QTimer::singleShot(0, this, [this] { close(); });
}

bool MainWindow::cancelBusy() { return lender_.cancelCommand(); }

bool MainWindow::refuseIfBusy(const QString& action, const QString& whileLoading) {
    const QString refusal = lender_.refusal(action, whileLoading);
    if (refusal.isEmpty())
        return false;
    report(refusal, true);
    return true;
}

void MainWindow::yieldStatus(const QString& text) {
    note(text);
    // Lets the new text be painted during a long step; clicks and keys stay queued, so the user
    // cannot start another action in the middle of it.
    if (interactive_ && isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::wireLongCommandCancels() {
    connect(views_.overlay->exportPanel(), &ExportPanel::cancelRequested, this,
            [this] { cancelBusy(); });
    connect(views_.overlay->cardsPanel(), &CardsPanel::bakeCancelRequested, this,
            [this] { cancelBusy(); });
    connect(views_.overlay->timeline(), &Timeline::simulationCancelRequested, this,
            [this] { cancelBusy(); });
}

} // namespace velloran::app
