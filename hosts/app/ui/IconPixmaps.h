#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace velloran::app {

// The icon at `path` rendered at size × size logical pixels for the device pixel ratio, from
// the process-wide pixmap cache; null when the icon cannot be read.
QPixmap iconPixmap(const QString& path, int size, double ratio);

// The same icon with every pixel in `color`, its alpha times the icon's coverage; cached per
// colour (alpha included). Null, and nothing cached, when the icon cannot be read.
QPixmap tintedIcon(const QString& path, const QColor& color, int size, double ratio);

} // namespace velloran::app
