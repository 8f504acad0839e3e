/*
 * Builds mouse events and delivers them straight to the viewport, so its handlers have run by the
 * time the call returns.
 */
#include "app/benchmarks/sendViewportMouse.h"

#include "app/viewport/Viewport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>

namespace velloran::app {

void sendViewportMouse(Viewport& viewport, QEvent::Type type, QPointF position,
                       Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, viewport.mapToGlobal(position), button, buttons,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    // sendEvent does not take ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(&viewport, &event);
}

void sendOrbitEvent(Viewport& viewport, QEvent::Type type, QPointF at) {
    // The right button is held during press and move, but no longer at the release.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton;
    sendViewportMouse(viewport, type, at,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton, held);
}

} // namespace velloran::app
