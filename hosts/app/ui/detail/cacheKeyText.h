#pragma once

#include <QRgb>
#include <QString>

namespace velloran::app::detail {

// The parts of pixmap cache keys. A repaint builds several keys per widget, so these avoid
// Qt's general number formatting where it can: that costs about half a microsecond a number.

// The number in the general format with six significant digits ("1", "1.25", "1.5", "2").
QString keyNumber(double value);
// Eight lower-case hexadecimal digits with leading zeros, as "%08x" prints them.
QString keyHex(QRgb value);

} // namespace velloran::app::detail
