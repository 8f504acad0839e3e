#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace velloran::app::detail {

// Paints a shape that `paint` draws into a rectangle, through a pixmap kept in the process-wide
// pixmap cache under "velloran-<kind>:<device size>:<scale>:<parameters>". Antialiasing a 44 px
// circle costs about 40 µs and drawing its pixmap about 2 µs, and a rail repaints dozens of
// them. Only shapes up to 160 × 160 device pixels that land on whole device pixels, unrotated,
// blended normally are cached; anything else is painted directly with the same result.
// `parameters` must name everything `paint` draws with.
void paintCachedShape(QPainter& painter, const QRectF& rect, QStringView kind,
                      const QString& parameters,
                      const std::function<void(QPainter&, const QRectF&)>& paint);

} // namespace velloran::app::detail
