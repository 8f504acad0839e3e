/*
 * A separate top-level window whose refresh enables it while the host has a document and disables
 * it otherwise.
 */
#include "app/window/ReferenceWindow.h"

#include "app/window/MainWindow.h"

namespace velloran::app {

ReferenceWindow::ReferenceWindow(QWidget* parent, MainWindow* host)
    : QWidget(parent, Qt::Window), host_(host) {
    setObjectName("referenceWindow");
    setWindowTitle(tr("Guides from Photos"));
}

void ReferenceWindow::refreshMesh() { setEnabled(host_->document != nullptr); }

} // namespace velloran::app
