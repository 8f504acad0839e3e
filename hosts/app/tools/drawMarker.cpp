#include "app/tools/drawMarker.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace velloran::app {
namespace {

// Everything one marker paints lies within this box around its centre (logical pixels): the
// highlight ring to the left and below, three digits to the right and above.
const QRectF markerSpriteBox(-12.0, -23.0, 52.0, 35.0);

void paintMarker(QPainter& painter, QPointF centre, int number, QColor color, bool paired,
                 bool highlighted, bool occluded) {
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    if (occluded)
        color.setAlpha(110);
    const QColor outline(0, 0, 0, occluded ? 90 : 200);
    if (highlighted) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 10.0, 10.0);
    }
    if (paired) {
        painter.setPen(QPen(outline, 1.5));
        painter.setBrush(color);
    } else {
        painter.setPen(QPen(color, 2.5));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(centre, 5.5, 5.5);

    QPainterPath text;
    text.addText(QPointF(centre.x() + 8.5, centre.y() - 7.5), font, QString::number(number));
    painter.strokePath(text, QPen(outline, 3));
    painter.fillPath(text, highlighted ? QColor(Qt::white) : color);
}

// Laying out and stroking the digits costs about 0.2 ms a marker, most of a repaint of 100
// markers: each look is painted once into an image of the device's pixel ratio and copied.
const QImage& markerSprite(const QFont& font, qreal ratio, int number, QColor color, bool paired,
                           bool highlighted, bool occluded) {
    static QHash<QString, QImage> sprites;
    const QString key = QString("%1/%2/%3/%4/%5%6%7")
                            .arg(font.key())
                            .arg(ratio)
                            .arg(number)
                            .arg(color.rgba())
                            .arg(int(paired))
                            .arg(int(highlighted))
                            .arg(int(occluded));
    auto it = sprites.find(key);
    if (it != sprites.end())
        return *it;
    // Numbers, colours and pixel ratios are few; a runaway set starts the cache afresh.
    if (sprites.size() > 4096)
        sprites.clear();
    const QSize size = (markerSpriteBox.size() * ratio).toSize();
    QImage sprite(size, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    paintMarker(painter, -markerSpriteBox.topLeft(), number, color, paired, highlighted, occluded);
    painter.end();
    return *sprites.insert(key, sprite);
}

} // namespace

void drawMarker(QPainter& painter, QPointF centre, int number, QColor color, bool paired,
                bool highlighted, bool occluded) {
    const QTransform& transform = painter.worldTransform();
    // A scaled or turned view (a zoomed photo) paints the marker itself, sharp at any scale.
    if (transform.type() > QTransform::TxTranslate || !painter.device()) {
        paintMarker(painter, centre, number, color, paired, highlighted, occluded);
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QImage& sprite =
        markerSprite(painter.font(), ratio, number, color, paired, highlighted, occluded);
    // Whole device pixels: a copy, no resampling.
    const QPointF device = transform.map(centre + markerSpriteBox.topLeft()) * ratio;
    const QPointF snapped(std::round(device.x()) / ratio, std::round(device.y()) / ratio);
    painter.save();
    painter.resetTransform();
    painter.drawImage(snapped, sprite);
    painter.restore();
}

} // namespace velloran::app
