/*
 * Draws small shapes through cached pixmaps. paintCachedShape maps the rectangle to device pixels
 * to see whether a pixmap can replace direct painting, then looks the key up, paints the shape on
 * a miss and draws the pixmap at the rectangle's corner.
 */
#include "app/ui/detail/cachedShape.h"

#include "app/ui/detail/cacheKeyText.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace velloran::app::detail {
namespace {

// Larger shapes (panels) are painted rarely, once each, and would crowd the icons out.
constexpr double shapeCacheMaxPixels = 160.0 * 160.0;

bool isWholePixel(double value) { return value == std::floor(value); }

} // namespace

void paintCachedShape(QPainter& painter, const QRectF& rect, QStringView kind,
                      const QString& parameters,
                      const std::function<void(QPainter&, const QRectF&)>& paint) {
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    const QRectF target = device.mapRect(rect);
    // Only translation and one equal, positive scale pass. At scale 1.5 a side of 20 gives 30 px
    // and can be cached, while 21 gives 31.5 and is painted directly.
    const bool cacheable =
        device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver && !target.isEmpty() &&
        isWholePixel(target.x()) && isWholePixel(target.y()) && isWholePixel(target.width()) &&
        isWholePixel(target.height()) && target.width() * target.height() <= shapeCacheMaxPixels;
    if (!cacheable) {
        paint(painter, rect);
        return;
    }
    const QSize pixels = target.size().toSize();
    QString key = QStringLiteral("velloran-");
    key.reserve(key.size() + kind.size() + parameters.size() + 24);
    key += kind;
    key += u':';
    key += QString::number(pixels.width());
    key += u':';
    key += QString::number(pixels.height());
    key += u':';
    // The pixel size alone is ambiguous: 40 px is a side of 40 at scale 1 but 20 at scale 2.
    key += keyNumber(scale);
    key += u':';
    key += parameters;
    QPixmap shape;
    if (!QPixmapCache::find(key, &shape)) {
        shape = QPixmap(pixels);
        // With this ratio set, paint works in the same logical units as on the direct path, only
        // moved to the origin.
        shape.setDevicePixelRatio(scale);
        shape.fill(Qt::transparent);
        QPainter shapePainter(&shape);
        paint(shapePainter, QRectF(QPointF(0, 0), rect.size()));
        shapePainter.end();
        QPixmapCache::insert(key, shape);
    }
    painter.drawPixmap(rect.topLeft(), shape);
}

} // namespace velloran::app::detail
