#include "app/window/MainWindow.h"

#include "app/overlay/OverlayHost.h"
#include "app/ui/ShortcutTable.h"
#include "app/ui/themeColors.h"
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
    const QString address = docsAddress();
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode))) {
        note(QStringLiteral("Opened the docs at ") + withoutScheme(address));
        return;
    }
    for (const QString& folder : docsFolders) {
        if (!QFileInfo(folder + QStringLiteral("/USER_GUIDE.md")).isFile())
            continue;
        const QString path = QDir::cleanPath(folder);
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        note(QStringLiteral("Opened the docs folder %1").arg(path));
        return;
    }
    report(QStringLiteral("No browser opened the docs: see ") + address, true);
}

void MainWindow::openSupport() {
    const QString address = donateAddress();
    if (QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode)))
        note(QStringLiteral("Opened %1: thank you for supporting Velloran").arg(address));
    else
        report(QStringLiteral("No browser opened: support Velloran at %1").arg(address), true);
}

bool MainWindow::showHelp(const QString& page) {
    if (page == QStringLiteral("shortcuts")) {
        showHelpPage(shortcutsPageHtml(shortcutsFor(shortcutHostApp), theme::textMuted()),
                     tr("Keyboard Shortcuts"));
        return true;
    }
    if (page == QStringLiteral("about")) {
        const QString version = QCoreApplication::applicationVersion();
        const QString source = sourceAddress();
        const QString text =
            tr("<p><b>Velloran</b> %1</p>"
               "<p>Hair, fur and feather grooming for 3D characters: a host-independent core with "
               "this application over it, and one .groom file for the whole groom.</p>"
               "<p>Velloran is free. If it helps your work, <a style='color:@link@' "
               "href='%2'>support its development</a>.</p>"
               "<p>Source code: <a style='color:@link@' href='%3'>") +
            withoutScheme(source).toHtmlEscaped() +
            tr("</a></p>"
               "<p>Fonts: Figtree and JetBrains Mono (SIL OFL). Qt 6 (LGPL). See "
               "THIRD_PARTY_NOTICES.txt beside the executable.</p>");
        showHelpPage(text.arg(version.isEmpty() ? tr("(development build)") : version,
                              donateAddress(), source),
                     tr("About Velloran"));
        return true;
    }
    report(QStringLiteral("No help page '%1' (shortcuts, about)").arg(page), true);
    return false;
}

void MainWindow::showHelpPage(const QString& html, const QString& title) {
    QString text = html;
    text.replace(QStringLiteral("@link@"), theme::linkColor().name(QColor::HexRgb));
    helpLabel->setText(text);
    overlay->rebuildPanel(helpPagesSlot, title, theme::blue());
    overlay->setPanelVisible(helpPagesSlot, true);
}

} // namespace velloran::app
