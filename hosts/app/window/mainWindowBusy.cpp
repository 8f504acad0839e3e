#include "app/window/MainWindow.h"

#include "app/window/BackgroundCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace velloran::app {

void MainWindow::beginBusy(const QString& job, QWidget* cancel) {
    busyJob = job;
    cancelWidget = cancel;
    cancelRequested = false;
    closeRequested = false;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void MainWindow::endBusy() {
    if (busyJob.isEmpty())
        return;
    QGuiApplication::restoreOverrideCursor();
    busyJob.clear();
    cancelWidget = nullptr;
    if (closeRequested) {
        closeRequested = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

bool MainWindow::cancelBusy() {
    if (busyJob.isEmpty())
        return false;
    cancelRequested = true;
    backgroundCommand_->stop();
    return true;
}

bool MainWindow::refuseIfBusy(const QString& action) {
    if (busyJob.isEmpty())
        return false;
    report(tr("Wait for the %1 to finish (or Cancel it) before %2").arg(busyJob, action), true);
    return true;
}

void MainWindow::yieldStatus(const QString& text) {
    note(text);
    if (interactive_ && isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace velloran::app
