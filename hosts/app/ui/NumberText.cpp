/*
 * Formats a number and strips needless zeros: 1.500 becomes 1.5.
 */
#include "app/ui/NumberText.h"

#include <algorithm>

namespace velloran::app {

QString trimmedNumber(double value, int decimals) {
    QString text = QString::number(value, 'f', std::clamp(decimals, 0, 12));
    // Without a point the zeros count: 100 at 0 decimals must not become 1.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // Small negatives end here: -0.001 at two decimals is trimmed from -0.00 to -0.
    if (text == QStringLiteral("-0"))
        return QStringLiteral("0");
    return text;
}

} // namespace velloran::app
