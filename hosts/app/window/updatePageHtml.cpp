/*
 * Builds the page in steps, returning early when there is no newer version or no link. The message
 * and notes come first, so they show in either case where they apply.
 */
#include "app/window/updatePageHtml.h"

#include <QCoreApplication>

namespace velloran::app {

QString updatePageHtml(const UpdateInfo& info) {
    QString html = QStringLiteral("<p>%1.</p>").arg(info.message.toHtmlEscaped());
    if (!info.newer)
        return html;
    if (!info.notes.isEmpty()) {
        // Escaping comes before the line breaks go in; the other way round, the <br> tags would be
        // escaped and show as text.
        QString notes = info.notes.toHtmlEscaped();
        // Pairs go first: replacing "\n" alone would leave a stray "\r" before each break.
        notes.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        notes.replace(QChar('\n'), QStringLiteral("<br>"));
        html +=
            QStringLiteral("<p><b>%1</b><br>%2</p>")
                .arg(QCoreApplication::translate("velloran::app::MainWindow", "What's new"), notes);
    }
    // The feed's link is dropped unless it is an https address: no link leads nowhere.
    if (info.url.isEmpty())
        return html + QCoreApplication::translate(
                          "velloran::app::MainWindow",
                          "<p>The update feed gave no https link to download Velloran %1.</p>")
                          .arg(info.latestVersion.toHtmlEscaped());
    // Both values go in through one arg call, so a "%2" inside the address is not taken for the
    // version's place.
    html += QCoreApplication::translate(
                "velloran::app::MainWindow",
                "<p><a style='color:@link@' href='%1'>Download Velloran %2</a>, close Velloran "
                "and unzip it in place of this folder (your settings are kept).</p>")
                .arg(info.url.toHtmlEscaped(), info.latestVersion.toHtmlEscaped());
    return html;
}

} // namespace velloran::app
