/*
 * Filters the lowered text one character at a time without merging hyphens, so "Fur & Feathers"
 * becomes "fur--feathers".
 */
#include "app/window/guideAnchorName.h"

namespace velloran::app {

QString guideAnchorName(const QString& heading) {
    QString name;
    for (const QChar c : heading.toLower()) {
        if (c == QLatin1Char(' '))
            name += QLatin1Char('-');
        else if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            name += c;
    }
    return name;
}

} // namespace velloran::app
