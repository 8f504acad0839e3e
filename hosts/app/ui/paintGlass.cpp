#include "app/ui/paintGlass.h"

#include "app/ui/detail/cacheKeyText.h"
#include "app/ui/detail/cachedShape.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace velloran::app {
namespace {

bool hasGlassOutline(const QColor& outline) { return outline.isValid() && outline.alpha() > 0; }

// Antialiased, the fill as brush and the outline (or none) as pen.
void setGlassState(QPainter& painter, const QColor& fill, const QColor& outline) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    if (hasGlassOutline(outline))
        painter.setPen(QPen(outline, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    else
        painter.setPen(Qt::NoPen);
}

} // namespace

void paintGlass(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                const QColor& outline) {
    const bool outlined = hasGlassOutline(outline);
    QString parameters = detail::keyNumber(radius);
    parameters += u':';
    parameters += detail::keyHex(fill.rgba());
    if (outlined) {
        parameters += u':';
        parameters += detail::keyHex(outline.rgba());
    }
    detail::paintCachedShape(
        painter, rect, u"glass", parameters, [&](QPainter& target, const QRectF& shape) {
            setGlassState(target, fill, outline);
            if (!outlined) {
                target.drawRoundedRect(shape, radius, radius, Qt::AbsoluteSize);
                return;
            }
            // The pen's centre on the half pixel keeps the 1 px line on whole pixels.
            const double inset = std::max(radius - 0.5, 0.0);
            target.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), inset, inset,
                                   Qt::AbsoluteSize);
        });
    // The painter is left as the shape leaves it, whichever way it was drawn.
    setGlassState(painter, fill, outline);
}

} // namespace velloran::app
