#include "app/window/MainWindow.h"

#include "app/overlay/OverlayHost.h"
#include "app/panels/CardsPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/Timeline.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace velloran::app {

void MainWindow::beginBusy(const QString& job, QWidget* cancel) {
    lender_.beginCommand(job, cancel);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void MainWindow::endBusy() {
    if (lender_.sessionFree())
        return;
    QGuiApplication::restoreOverrideCursor();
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
