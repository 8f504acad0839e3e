/*
 * Turns the shortcut rows into one HTML table, walking them in the given order and escaping their
 * texts on the way in.
 */
#include "app/window/shortcutsPageHtml.h"

namespace velloran::app {
namespace {

QString escapedUtf8(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

QString shortcutsPageHtml(const std::vector<ShortcutRow>& rows, const QColor& headingColor) {
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='3'>");
    // Points at the previous row's group, null before the first row. Groups are not sorted or
    // merged: rows of groups A, A, B, A get three headings.
    const std::string* group = nullptr;
    for (const ShortcutRow& row : rows) {
        if (!group || *group != row.group)
            html += QStringLiteral("<tr><td colspan='2' style='padding-top:8px; color:%1'><b>%2</b>"
                                   "</td></tr>")
                        .arg(headingColor.name(QColor::HexRgb), escapedUtf8(row.group));
        group = &row.group;
        // Both texts go into a single arg call, which fills the places in one pass, so a "%1"
        // inside a shortcut's text is not replaced.
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(escapedUtf8(row.keys), escapedUtf8(row.description));
    }
    return html + QStringLiteral("</table>");
}

} // namespace velloran::app
