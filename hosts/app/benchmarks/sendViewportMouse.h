#pragma once

#include <QEvent>
#include <QPointF>

namespace velloran::app {

class Viewport;

// A mouse event sent to the viewport as the window system would deliver it.
void sendViewportMouse(Viewport& viewport, QEvent::Type type, QPointF position,
                       Qt::MouseButton button, Qt::MouseButtons buttons);

// A right-button drag's event, as a user's orbit sends it.
void sendOrbitEvent(Viewport& viewport, QEvent::Type type, QPointF at);

} // namespace velloran::app
