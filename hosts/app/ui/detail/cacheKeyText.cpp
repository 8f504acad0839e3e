#include "app/ui/detail/cacheKeyText.h"

#include <cmath>

namespace velloran::app::detail {

QString keyNumber(double value) {
    // Whole numbers below a million print as their digits in the general format too.
    if (value >= 0 && value < 1e6 && value == std::floor(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 6);
}

QString keyHex(QRgb value) {
    static constexpr char digits[] = "0123456789abcdef";
    QString text(8, u'0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[i] = QLatin1Char(digits[value & 15]);
    return text;
}

} // namespace velloran::app::detail
