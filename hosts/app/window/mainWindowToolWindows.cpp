#include "app/window/MainWindow.h"

#include "app/tools/ReferenceWindow.h"
#include "app/tools/TransferWindow.h"
#include "app/ui/WindowFit.h"

#include <QWindow>

namespace velloran::app {

void MainWindow::openReferenceWindow() {
    if (referenceWindow_) {
        referenceWindow_->refreshMesh();
    } else {
        referenceWindow_ = new ReferenceWindow(*toolHost_, this);
        connect(referenceWindow_, &ReferenceWindow::guidesChanged, this,
                &MainWindow::guidesChanged);
        fitToScreen(referenceWindow_, referenceWindow_->sizeHint());
    }
    referenceWindow_->show();
    referenceWindow_->raise();
    // As the Transfer window's: a dialog counts as active while its parent has the focus.
    referenceWindow_->windowHandle()->requestActivate();
}

void MainWindow::toolWindowsFollowSave() {
    if (transferWindow_)
        transferWindow_->recheckUnsavedPrompt();
}

void MainWindow::openTransferWindow() {
    if (transferWindow_) {
        transferWindow_->refresh();
    } else {
        transferWindow_ = new TransferWindow(this, *toolHost_);
        fitToScreen(transferWindow_, transferWindow_->sizeHint());
    }
    transferWindow_->show();
    transferWindow_->raise();
    // Not activateWindow: a dialog counts as active while its parent has the focus, and
    // that does nothing then.
    transferWindow_->windowHandle()->requestActivate();
}

} // namespace velloran::app
