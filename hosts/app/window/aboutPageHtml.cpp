/*
 * Builds the page by appending finished HTML paragraphs to one string. Each paragraph fills its
 * own placeholders before it is appended, so a percent sign in an address or path already on the
 * page is not read as a placeholder later. The optional paragraphs test their address for
 * emptiness first, and the notices sentence depends on whether the file exists when the page is
 * made.
 */
#include "app/window/aboutPageHtml.h"

#include "app/window/helpAddresses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velloran::app {
namespace {

// Looks the text up under the main window's translation context, since a free function has no tr
// of its own.
QString tr(const char* text) {
    return QCoreApplication::translate("velloran::app::MainWindow", text);
}

// Both parts are escaped here, so callers pass plain text. The "@link@" colour stays in the result
// for the caller to replace.
QString link(const QString& address, const QString& text) {
    return QStringLiteral("<a style='color:@link@' href='%1'>%2</a>")
        .arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

QString aboutPageHtml(const QString& version, const HelpAddresses& addresses,
                      const QString& noticesFile) {
    QString page =
        tr("<p><b>Velloran</b> %1</p>")
            .arg(version.isEmpty() ? tr("(development build)") : version.toHtmlEscaped()) +
        tr("<p>Hair, fur and feather grooming for 3D characters: a host-independent core with "
           "this application over it, and one .groom file for the whole groom.</p>");
    if (!addresses.donate.isEmpty())
        page += tr("<p>Velloran is free. If it helps your work, %1.</p>")
                    .arg(link(addresses.donate, tr("support its development")));
    if (!addresses.source.isEmpty())
        page += tr("<p>Source code: %1</p>")
                    .arg(link(addresses.source, withoutScheme(addresses.source)));
    const QFileInfo notices(noticesFile);
    // A link is made only for an existing file; otherwise the folder searched is named.
    const QString where =
        notices.isFile()
            ? tr("in %1 beside the program")
                  .arg(link(QUrl::fromLocalFile(notices.absoluteFilePath()).toString(),
                            notices.fileName()))
            : tr("in %1, which should be beside the program but is missing from %2")
                  .arg(notices.fileName().toHtmlEscaped(),
                       QDir::toNativeSeparators(notices.absolutePath()).toHtmlEscaped());
    page += tr("<p>Fonts: Figtree, JetBrains Mono and Velloran Symbols (from Noto Sans Symbols), "
               "under the SIL Open Font License. Qt 6 under the LGPL-3.0, oneTBB under the "
               "Apache-2.0 licence, and the other libraries the program links: their licences "
               "and where to get their source are %1.</p>")
                .arg(where);
    return page;
}

} // namespace velloran::app
