#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QWidget>

namespace velloran::app::timelinetest {

// Sends a mouse event at x on the widget's vertical centre, as a user's hand would.
void sendMouse(QWidget& widget, QEvent::Type type, double x, Qt::MouseButton button,
               Qt::MouseButtons buttons);

// The widget drawn into a transparent image of its size.
QImage rendered(QWidget& widget);

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace velloran::app::timelinetest
