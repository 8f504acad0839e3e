#include "app/window/MainWindow.h"

#include "app/window/BackgroundCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace velloran::app {

void MainWindow::beginBusy(const QString& job, QWidget* cancel) {
    longCommand_.begin(job, cancel);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void MainWindow::endBusy() {
    if (!longCommand_.busy())
        return;
    QGuiApplication::restoreOverrideCursor();
    if (longCommand_.end())
        QTimer::singleShot(0, this, [this] { close(); });
}

bool MainWindow::cancelBusy() {
    if (!longCommand_.requestCancel())
        return false;
    backgroundCommand_->stop();
    return true;
}

bool MainWindow::refuseIfBusy(const QString& action) {
    if (!longCommand_.busy())
        return false;
    report(tr("Wait for the %1 to finish (or Cancel it) before %2").arg(longCommand_.job(), action),
           true);
    return true;
}

void MainWindow::yieldStatus(const QString& text) {
    note(text);
    if (interactive_ && isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace velloran::app
