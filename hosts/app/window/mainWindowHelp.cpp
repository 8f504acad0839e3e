/*
 * Opens the user guide, the donation page and the built-in help pages. The guide is looked for on
 * disk first and shown in its own window; the online docs are the fallback. The help pages are
 * HTML put into one shared overlay panel. Failures to find or open something are reported as
 * errors.
 */
#include "app/window/MainWindow.h"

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

void MainWindow::openDocs() {
    QString guide;
    // The order of the folders is their priority: the first one holding the guide as a regular
    // file wins.
    for (const QString& folder : help_.docsFolders)
        if (const QFileInfo file(folder + QStringLiteral("/USER_GUIDE.md")); file.isFile()) {
            guide = QDir::cleanPath(file.absoluteFilePath());
            break;
        }
    const QString& address = help_.addresses.docs;
    if (guide.isEmpty()) {
        const QString missing = QStringLiteral("No USER_GUIDE.md in %1")
                                    .arg(help_.docsFolders.join(QStringLiteral(" or ")));
        // Without an address there is nothing to fall back on. When the browser fails, the message
        // gives both the missing file and the address, so the user can open it by hand.
        if (address.isEmpty())
            report(missing, true);
        else if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
            note(QStringLiteral("Opened the docs at ") + withoutScheme(address));
        else
            report(QStringLiteral("%1, and no browser opened the docs at %2").arg(missing, address),
                   true);
        return;
    }
    // Created at the first use and kept for later ones; as its parent, the main window deletes it.
    if (!views_.guideWindow) {
        views_.guideWindow = new GuideWindow(this);
        connect(views_.guideWindow, &GuideWindow::message, this,
                [this](const QString& text) { report(text, true); });
    }
    views_.guideWindow->setOnlineAddress(address);
    // A non-empty answer means the guide could not be shown, so the window is not brought up.
    if (!views_.guideWindow->showGuide(guide).isEmpty())
        return;
    views_.guideWindow->show();
    // `show` does not bring forward a window that is already open behind others, so it is raised
    // and activated too.
    views_.guideWindow->raise();
    views_.guideWindow->activateWindow();
    note(QStringLiteral("Opened the user guide %1").arg(guide));
}

void MainWindow::openSupport() {
    const QString& address = help_.addresses.donate;
    if (address.isEmpty())
        report(QStringLiteral("This build of Velloran names no donation page"), true);
    else if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        note(QStringLiteral("Opened %1: thank you for supporting Velloran").arg(address));
    else
        report(QStringLiteral("No browser opened: support Velloran at %1").arg(address), true);
}

// Page names match exactly, so "About" is refused. The answer tells whether the page was known.
bool MainWindow::showHelp(const QString& page) {
    if (page == QStringLiteral("shortcuts")) {
        showHelpPage(shortcutsPageHtml(shortcutsFor(shortcutHostApp), theme::textMuted()),
                     tr("Keyboard Shortcuts"));
        return true;
    }
    if (page == QStringLiteral("about")) {
        showHelpPage(
            aboutPageHtml(QCoreApplication::applicationVersion(), help_.addresses, noticesFile_),
            tr("About Velloran"));
        return true;
    }
    report(QStringLiteral("No help page '%1' (shortcuts, about)").arg(page), true);
    return false;
}

void MainWindow::showHelpPage(const QString& html, const QString& title) {
    QString text = html;
    // The pages carry "@link@" where a link's colour belongs, so one HTML text follows the theme.
    // It becomes a "#rrggbb" value and must be replaced before the label gets the text.
    text.replace(QStringLiteral("@link@"), theme::linkColor().name(QColor::HexRgb));
    views_.helpLabel->setText(text);
    // The pages share this slot, so the panel is rebuilt with the new title and opening one page
    // replaces the other.
    views_.overlay->rebuildPanel(helpPagesSlot, title, theme::blue());
    views_.overlay->setPanelVisible(helpPagesSlot, true);
}

} // namespace velloran::app
