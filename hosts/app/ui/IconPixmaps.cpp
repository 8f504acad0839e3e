/*
 * Renders icons, plain or tinted, through QPixmapCache; a tint starts from iconPixmap's result, so
 * one cached plain icon serves every colour at the same size and ratio.
 */
#include "app/ui/IconPixmaps.h"

#include "app/ui/detail/cacheKeyText.h"

#include <QIcon>
#include <QPainter>
#include <QPixmapCache>

namespace velloran::app {
namespace {

QString iconCacheKey(const QString& path, int size, double ratio) {
    QString key = QStringLiteral("velloran-icon:");
    key.reserve(key.size() + path.size() + 16);
    key += path;
    key += u':';
    key += QString::number(size);
    key += u':';
    key += detail::keyNumber(ratio);
    return key;
}

QString tintCacheKey(const QString& path, const QColor& color, int size, double ratio) {
    QString key = QStringLiteral("velloran-tint:");
    key.reserve(key.size() + path.size() + 24);
    key += path;
    key += u':';
    key += detail::keyHex(color.rgba());
    key += u':';
    key += QString::number(size);
    key += u':';
    key += detail::keyNumber(ratio);
    return key;
}

} // namespace

QPixmap iconPixmap(const QString& path, int size, double ratio) {
    const QString key = iconCacheKey(path, size, ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QIcon(path).pixmap(QSize(size, size), ratio, QIcon::Normal, QIcon::Off);
    // A failed load is not cached, so the next call tries the icon again.
    if (pixmap.isNull())
        return pixmap;
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap tintedIcon(const QString& path, const QColor& color, int size, double ratio) {
    const QString key = tintCacheKey(path, color, size, ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = iconPixmap(path, size, ratio);
    if (pixmap.isNull())
        return pixmap;
    // The pixmap shares its pixels with the plain icon's cache entry; a copy of its own keeps the
    // tint out of that entry.
    pixmap.detach();
    {
        QPainter painter(&pixmap);
        // SourceIn takes the new colour and multiplies the alphas: a half-opaque colour over a
        // half-covered pixel leaves a quarter.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The rectangle is in logical pixels, since the pixmap carries its ratio: 24 at ratio 2
        // fills 48 device pixels.
        painter.fillRect(QRectF(0, 0, size, size), color);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace velloran::app
