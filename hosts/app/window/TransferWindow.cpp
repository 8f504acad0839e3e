/*
 * Sets up a bare top-level window, whose refresh() enables it only when the main window has a
 * document open.
 */
#include "app/window/TransferWindow.h"

#include "app/window/MainWindow.h"

namespace velloran::app {

TransferWindow::TransferWindow(QWidget* parent, MainWindow* host)
    : QWidget(parent, Qt::Window), host_(host) {
    setObjectName("transferWindow");
    setWindowTitle(tr("Transfer Groom to Scalp"));
}

void TransferWindow::refresh() { setEnabled(host_->document != nullptr); }

} // namespace velloran::app
