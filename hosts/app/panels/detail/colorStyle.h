#pragma once

#include <QColor>
#include <QString>

namespace velloran::app::detail {

// The style sheet "color: #rrggbb;" of a label in that colour.
inline QString colorStyle(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb));
}

} // namespace velloran::app::detail
