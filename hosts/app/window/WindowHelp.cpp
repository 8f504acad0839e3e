#include "app/window/WindowHelp.h"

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

void WindowHelp::openDocs() {
    QString guide;
    for (const QString& folder : window_.help_.docsFolders)
        if (const QFileInfo file(folder + QStringLiteral("/USER_GUIDE.md")); file.isFile()) {
            guide = QDir::cleanPath(file.absoluteFilePath());
            break;
        }
    const QString& address = window_.help_.addresses.docs;
    if (guide.isEmpty()) {
        const QString missing = QStringLiteral("No USER_GUIDE.md in %1")
                                    .arg(window_.help_.docsFolders.join(QStringLiteral(" or ")));
        if (address.isEmpty())
            window_.report(missing, true);
        else if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
            window_.note(QStringLiteral("Opened the docs at ") + withoutScheme(address));
        else
            window_.report(
                QStringLiteral("%1, and no browser opened the docs at %2").arg(missing, address),
                true);
        return;
    }
    if (!window_.views_.guideWindow) {
        window_.views_.guideWindow = new GuideWindow(&window_);
        QObject::connect(window_.views_.guideWindow, &GuideWindow::message, &window_,
                         [this](const QString& text) { window_.report(text, true); });
    }
    window_.views_.guideWindow->setOnlineAddress(address);
    if (!window_.views_.guideWindow->showGuide(guide).isEmpty())
        return;
    window_.views_.guideWindow->show();
    window_.views_.guideWindow->raise();
    window_.views_.guideWindow->activateWindow();
    window_.note(QStringLiteral("Opened the user guide %1").arg(guide));
}

void WindowHelp::openSupport() {
    const QString& address = window_.help_.addresses.donate;
    if (address.isEmpty())
        window_.report(QStringLiteral("This build of Velloran names no donation page"), true);
    else if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        window_.note(QStringLiteral("Opened %1: thank you for supporting Velloran").arg(address));
    else
        window_.report(QStringLiteral("No browser opened: support Velloran at %1").arg(address),
                       true);
}

bool WindowHelp::showHelp(const QString& page) {
    if (page == QStringLiteral("shortcuts")) {
        showPage(shortcutsPageHtml(shortcutsFor(shortcutHostApp), theme::textMuted()),
                 MainWindow::tr("Keyboard Shortcuts"));
        return true;
    }
    if (page == QStringLiteral("about")) {
        showPage(aboutPageHtml(QCoreApplication::applicationVersion(), window_.help_.addresses,
                               window_.noticesFile_),
                 MainWindow::tr("About Velloran"));
        return true;
    }
    window_.report(QStringLiteral("No help page '%1' (shortcuts, about)").arg(page), true);
    return false;
}

void WindowHelp::showPage(const QString& html, const QString& title) {
    QString text = html;
    text.replace(QStringLiteral("@link@"), theme::linkColor().name(QColor::HexRgb));
    window_.views_.helpLabel->setText(text);
    window_.views_.overlay->rebuildPanel(helpPagesSlot, title, theme::blue());
    window_.views_.overlay->setPanelVisible(helpPagesSlot, true);
}

} // namespace velloran::app
