/*
 * Opens the user guide or online docs, the donation page and the built-in help pages. Each command
 * picks its source, then tells the status host what it opened or why it could not. The built-in
 * pages are HTML put into one shared label and overlay panel, so a newly asked page replaces the
 * last. The guide window is made on first use and kept in the shared views for later calls.
 */
#include "app/window/WindowHelp.h"

#include "app/window/MainWindow.h"
#include "app/window/StatusSink.h"
#include "app/window/WindowViews.h"
#include "app/window/helpAddresses.h"

#include "app/overlay/OverlayHost.h"
#include "app/ui/ShortcutTable.h"
#include "app/ui/themeColors.h"
#include "app/window/GuideWindow.h"
#include "app/window/aboutPageHtml.h"
#include "app/window/helpAddresses.h"
#include "app/window/shortcutsPageHtml.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

namespace velloran::app {
namespace {

// The help panel's slot in the overlay.
constexpr int helpPagesSlot = 8;

} // namespace

void WindowHelp::openDocs() {
    QString guide;
    // The first folder that holds the file wins, so the order of docsFolders is the order of
    // preference. The online address is tried only when no folder has the guide.
    for (const QString& folder : help_.docsFolders)
        if (const QFileInfo file(folder + QStringLiteral("/USER_GUIDE.md")); file.isFile()) {
            guide = QDir::cleanPath(file.absoluteFilePath());
            break;
        }
    const QString& address = help_.addresses.docs;
    if (guide.isEmpty()) {
        // Folders "a" and "b" give "No USER_GUIDE.md in a or b".
        const QString missing = QStringLiteral("No USER_GUIDE.md in %1")
                                    .arg(help_.docsFolders.join(QStringLiteral(" or ")));
        if (address.isEmpty())
            host_.report(missing, true);
        else if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
            host_.note(QStringLiteral("Opened the docs at ") + withoutScheme(address));
        else
            host_.report(
                QStringLiteral("%1, and no browser opened the docs at %2").arg(missing, address),
                true);
        return;
    }
    // The connection is made together with the window, so reopening the guide does not report each
    // message twice.
    if (!views_.guideWindow) {
        views_.guideWindow = new GuideWindow(&owner_);
        QObject::connect(views_.guideWindow, &GuideWindow::message, &owner_,
                         [this](const QString& text) { host_.report(text, true); });
    }
    views_.guideWindow->setOnlineAddress(address);
    // A non-empty result ends the command here: the window is not brought forward and no success
    // is noted.
    if (!views_.guideWindow->showGuide(guide).isEmpty())
        return;
    // show() alone would leave an already open window behind the others.
    views_.guideWindow->show();
    views_.guideWindow->raise();
    views_.guideWindow->activateWindow();
    host_.note(QStringLiteral("Opened the user guide %1").arg(guide));
}

void WindowHelp::openSupport() {
    const QString& address = help_.addresses.donate;
    if (address.isEmpty())
        host_.report(QStringLiteral("This build of Velloran names no donation page"), true);
    else if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        host_.note(QStringLiteral("Opened %1: thank you for supporting Velloran").arg(address));
    else
        host_.report(QStringLiteral("No browser opened: support Velloran at %1").arg(address),
                     true);
}

bool WindowHelp::showHelp(const QString& page) {
    // Names are compared with case, so "About" ends in the report below.
    if (page == QStringLiteral("shortcuts")) {
        showPage(shortcutsPageHtml(shortcutsFor(shortcutHostApp), theme::textMuted()),
                 MainWindow::tr("Keyboard Shortcuts"));
        return true;
    }
    if (page == QStringLiteral("about")) {
        showPage(
            aboutPageHtml(QCoreApplication::applicationVersion(), help_.addresses, noticesFile_),
            MainWindow::tr("About Velloran"));
        return true;
    }
    host_.report(QStringLiteral("No help page '%1' (shortcuts, about)").arg(page), true);
    return false;
}

void WindowHelp::showPage(const QString& html, const QString& title) {
    QString text = html;
    // HexRgb writes the colour as #rrggbb, without alpha. The label has its text before the panel
    // is rebuilt around it and shown.
    text.replace(QStringLiteral("@link@"), theme::linkColor().name(QColor::HexRgb));
    views_.helpLabel->setText(text);
    views_.overlay->rebuildPanel(helpPagesSlot, title, theme::blue());
    views_.overlay->setPanelVisible(helpPagesSlot, true);
}

} // namespace velloran::app
