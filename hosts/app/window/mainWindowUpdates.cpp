/*
 * Shows a waiting page, asks the update checker about the running version, then replaces the page
 * with the answer and reports it in the status line.
 */
#include "app/window/MainWindow.h"

#include "app/ui/UpdateChecker.h"
#include "app/window/updatePageHtml.h"

#include <QCoreApplication>

namespace velloran::app {

void MainWindow::checkForUpdates() {
    QString version = QCoreApplication::applicationVersion();
    // An application with no version set is checked as version 0.
    if (version.isEmpty())
        version = QStringLiteral("0");
    const QString title = tr("Updates");
    showHelpPage(tr("<p>Checking for updates...</p>"), title);
    // Created on the first check and reused after that; the window is its parent and deletes it.
    if (!views_.updateChecker)
        views_.updateChecker = new UpdateChecker(this);
    // The title is captured by value because the answer may come after this method has returned.
    views_.updateChecker->check(version, [this, title](const UpdateInfo& info) {
        showHelpPage(updatePageHtml(info), title);
        report(info.message, !info.ok);
    });
}

} // namespace velloran::app
