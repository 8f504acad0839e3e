/*
 * Runs an update check from the help panel: a waiting page shows first, then the callback replaces
 * it with the result and reports the message.
 */
#include "app/window/WindowHelp.h"

#include "app/window/MainWindow.h"
#include "app/window/StatusSink.h"
#include "app/window/WindowViews.h"

#include "app/ui/UpdateChecker.h"
#include "app/window/updatePageHtml.h"

#include <QCoreApplication>

namespace velloran::app {

void WindowHelp::checkForUpdates() {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("0");
    const QString title = MainWindow::tr("Updates");
    showPage(MainWindow::tr("<p>Checking for updates...</p>"), title);
    // Created on the first check and reused by later ones.
    if (!views_.updateChecker)
        views_.updateChecker = new UpdateChecker(&owner_);
    // The callback uses this object, so it must still exist when the result arrives.
    views_.updateChecker->check(version, [this, title](const UpdateInfo& info) {
        showPage(updatePageHtml(info), title);
        host_.report(info.message, !info.ok);
    });
}

} // namespace velloran::app
