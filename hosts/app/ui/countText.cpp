/*
 * Writes a count in plain digits and lets countNoun choose the word that follows the space.
 */
#include "app/ui/countText.h"

namespace velloran::app {

QString countNoun(unsigned long long count, const QString& one, const QString& many) {
    return count == 1 ? one : many;
}

QString countText(unsigned long long count, const QString& one, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + countNoun(count, one, many);
}

} // namespace velloran::app
