/*
 * Helpers that drive a widget with synthetic mouse events and capture what it paints.
 */
#include "timelineFixtures.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace velloran::app::timelinetest {

void sendMouse(QWidget& widget, QEvent::Type type, double x, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    const QPointF local(x, widget.height() / 2.0);
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the widget has handled the event on return and the event can
    // live on the stack.
    QCoreApplication::sendEvent(&widget, &event);
}

QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    // Without the window background: a top-level widget would get the palette's.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace velloran::app::timelinetest
