/*
 * Turns pointer, wheel, key and pen events into camera moves, strokes, value drags and box
 * selections. A press settles on one drag mode, moves act by that mode alone, and the release
 * clears it before finishing the work. Strokes, hovering and selection go to the attached brush
 * session, whose error text is read after a call and passed on as a message. Pen events only
 * record pressure and contact, which the stroke handlers read when the matching mouse events
 * arrive.
 */
#include "app/strokes/BrushSession.h"
#include "app/viewport/Viewport.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// Halves away from zero, as the drags count pixels.
QPoint roundedPoint(const QPointF& point) {
    return {int(std::lround(point.x())), int(std::lround(point.y()))};
}

// The modifier bits of BrushSession::press: bit 0 Control, bit 1 Shift.
unsigned strokeModifiers(const QInputEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return (modifiers & Qt::ControlModifier ? 1u : 0u) | (modifiers & Qt::ShiftModifier ? 2u : 0u);
}

// Both keys are tested before Control alone, or Control with Shift would deselect instead of add.
SelectMode selectModeFor(const QInputEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (control && shift)
        return SelectMode::add;
    if (control)
        return SelectMode::deselect;
    return shift ? SelectMode::toggle : SelectMode::replace;
}

} // namespace

void Viewport::mousePressEvent(QMouseEvent* event) {
    // Camera drags work from rounded steps between moves; value drags and boxes measure from the
    // exact press point.
    lastPosition_ = roundedPoint(event->position());
    pressPosition_ = event->position();
    const bool alt = event->modifiers() & Qt::AltModifier;
    syncBrushView();
    event->accept();
    // Alt gives the press to the camera in every tool mode, and so does a missing session.
    if (!alt && toolMode_ != ToolMode::Camera && brush_) {
        if (toolMode_ == ToolMode::Brush)
            pressInBrushMode(event);
        else if (event->button() == Qt::LeftButton)
            dragMode_ = DragMode::Box;
        else
            beginCameraDrag(event, false);
        return;
    }
    beginCameraDrag(event, alt);
}

void Viewport::pressInBrushMode(const QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    BrushToolSettings& settings = brush_->tool.settings;
    if (button == Qt::MiddleButton ||
        (button == Qt::LeftButton && (radiusKeyHeld_ || strengthKeyHeld_))) {
        // With B and M both held the radius wins unless Shift is down. The value at the press is
        // kept as the base that the drag's offset is added to.
        if ((event->modifiers() & Qt::ShiftModifier) || (strengthKeyHeld_ && !radiusKeyHeld_)) {
            dragMode_ = DragMode::Strength;
            pressValue_ = settings.brush.strength;
        } else {
            dragMode_ = DragMode::Radius;
            pressValue_ = settings.radius;
        }
        return;
    }
    if (button != Qt::LeftButton) {
        beginCameraDrag(event, false);
        return;
    }
    dragMode_ = DragMode::Stroke;
    // A refused press puts the mode back to None before any motion begins, so later moves and the
    // release leave the session's stroke alone.
    if (!brush_->press(event->position(), strokePressure(), strokeModifiers(event))) {
        dragMode_ = DragMode::None;
        if (!brush_->error.empty())
            Q_EMIT message(QString::fromStdString(brush_->error));
        return;
    }
    beginDragMotion();
    updateBrushOverlay();
    // A press can succeed without an active tool. No stroke is announced then, but the mode stays
    // Stroke, so the release still reaches the session and may turn out to be a click.
    if (brush_->tool.active) {
        Q_EMIT strokeStarted();
        Q_EMIT strokeDabbed();
    }
}

// Left and middle need Alt or Camera mode to move the camera, while right works in every mode: it
// orbits, or dollies with Alt. Returns false, with the drag mode untouched, when the button starts
// nothing.
bool Viewport::beginCameraDrag(const QMouseEvent* event, bool alt) {
    const bool cameraButtons = alt || toolMode_ == ToolMode::Camera;
    DragMode mode = DragMode::None;
    switch (event->button()) {
    case Qt::LeftButton:
        mode = cameraButtons ? DragMode::Orbit : DragMode::None;
        break;
    case Qt::MiddleButton:
        mode = cameraButtons ? DragMode::Pan : DragMode::None;
        break;
    case Qt::RightButton:
        mode = alt ? DragMode::Dolly : DragMode::Orbit;
        break;
    default:
        break;
    }
    if (mode == DragMode::None)
        return false;
    dragMode_ = mode;
    beginDragMotion();
    return true;
}

void Viewport::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = roundedPoint(event->position());
    const int dx = point.x() - lastPosition_.x();
    const int dy = point.y() - lastPosition_.y();
    lastPosition_ = point;
    // Without a drag, only a buttonless move in Brush mode matters: it refreshes the session's
    // view and moves the hover overlay.
    if (dragMode_ == DragMode::None) {
        if (toolMode_ == ToolMode::Brush && brush_ && event->buttons() == Qt::NoButton) {
            syncBrushView();
            brush_->hover(event->position());
            updateBrushOverlay();
        }
        return;
    }
    event->accept();
    switch (dragMode_) {
    case DragMode::Orbit:
        camera_.orbit(-0.4f * float(dx), 0.4f * float(dy));
        cameraMoved();
        break;
    case DragMode::Pan:
        camera_.pan(float(dx), float(dy), height());
        cameraMoved();
        break;
    case DragMode::Dolly:
        // Right and up raise the factor: 20 pixels right and 10 up give 1 + 0.005 * 30 = 1.15.
        camera_.dolly(1.0f + 0.005f * float(dx - dy));
        cameraMoved();
        break;
    case DragMode::Stroke:
        moveStroke(event->position());
        break;
    case DragMode::Radius:
    case DragMode::Strength:
        dragBrushValue(event->position());
        break;
    case DragMode::Box:
        syncBrushView();
        brush_->showSelectionBox(pressPosition_, event->position());
        updateBrushOverlay();
        break;
    case DragMode::None:
        break;
    }
}

void Viewport::moveStroke(const QPointF& point) {
    brush_->move(point, strokePressure());
    if (!brush_->error.empty()) {
        // An error ends the drag here. The later release finds no mode and skips its own cleanup,
        // so the interaction must be ended now.
        dragMode_ = DragMode::None;
        setInteracting(false);
        Q_EMIT message(QString::fromStdString(brush_->error));
        return;
    }
    updateBrushOverlay();
    if (brush_->tool.active)
        Q_EMIT strokeDabbed();
}

// One pixel is one unit of radius or 0.01 of strength: 30 pixels right take a radius of 50 to 80,
// or a strength of 0.5 to 0.8. Hovering at the press point keeps the overlay in place while the
// value changes.
void Viewport::dragBrushValue(const QPointF& point) {
    // From the exact press point, so the value follows the pointer, not a sum of rounded steps.
    const float offset = float(point.x() - pressPosition_.x());
    BrushToolSettings& settings = brush_->tool.settings;
    if (dragMode_ == DragMode::Radius)
        settings.radius = std::clamp(pressValue_ + offset, 5.0f, 2000.0f);
    else
        settings.brush.strength = std::clamp(pressValue_ + 0.01f * offset, -10.0f, 10.0f);
    brush_->hover(pressPosition_);
    updateBrushOverlay();
    Q_EMIT brushSettingsChanged();
}

void Viewport::mouseReleaseEvent(QMouseEvent* event) {
    const DragMode mode = dragMode_;
    dragMode_ = DragMode::None;
    event->accept();
    // Done before the session is checked, so a drag also ends its interaction when no session is
    // attached.
    if (mode != DragMode::None)
        setInteracting(false);
    if (!brush_)
        return;
    switch (mode) {
    case DragMode::Stroke:
        releaseStroke(event->position());
        break;
    case DragMode::Radius:
    case DragMode::Strength:
        Q_EMIT brushSettingsChanged();
        break;
    case DragMode::Box:
        releaseBox(event);
        break;
    default:
        break;
    }
}

// Listeners hear of the release before the session finishes the stroke, and of its end last, after
// messages and overlay are up to date. A click ends without strokeEnded.
void Viewport::releaseStroke(const QPointF& point) {
    Q_EMIT strokeReleasing();
    const StrokeRelease released = brush_->release();
    if (!brush_->error.empty())
        Q_EMIT message(QString::fromStdString(brush_->error));
    // A click picks a level at the point; a result of -2 announces no settings change.
    if (released == StrokeRelease::click && brush_->pickLevel(point) != -2)
        Q_EMIT brushSettingsChanged();
    for (const std::string& text : brush_->takeMessages())
        Q_EMIT message(QString::fromStdString(text));
    brush_->hover(point);
    updateBrushOverlay();
    if (released == StrokeRelease::stroke)
        Q_EMIT strokeEnded();
}

void Viewport::releaseBox(const QMouseEvent* event) {
    const QPointF point = event->position();
    // Both axes must stay under 3 pixels: a shift of (2, 2) is a click and selects with one point,
    // (2, 3) is a box with two corners.
    const bool click = std::fabs(point.x() - pressPosition_.x()) < 3.0 &&
                       std::fabs(point.y() - pressPosition_.y()) < 3.0;
    syncBrushView();
    std::vector<PointerPoint> points;
    if (click)
        points = {point};
    else
        points = {pressPosition_, point};
    brush_->select(points, selectModeFor(event), true);
    if (!brush_->error.empty())
        Q_EMIT message(QString::fromStdString(brush_->error));
    brush_->clearOverlay();
    updateBrushOverlay();
    Q_EMIT selectionChanged();
}

void Viewport::wheelEvent(QWheelEvent* event) {
    // Truncated: half notches are neither acted on nor saved up.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // Notches compound: two forward scale by 0.9 * 0.9 = 0.81.
    for (int i = 0; i < std::abs(steps); ++i)
        camera_.dolly(steps > 0 ? 0.9f : 1.1f);
    // A run of notches is one motion.
    beginSettlingMotion();
    cameraMoved();
    event->accept();
}

void Viewport::keyPressEvent(QKeyEvent* event) {
    // Repeats are swallowed, or holding S would keep switching modes and holding Delete would keep
    // asking for deletion.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_B:
    case Qt::Key_M:
        (event->key() == Qt::Key_B ? radiusKeyHeld_ : strengthKeyHeld_) = true;
        if (toolMode_ != ToolMode::Brush)
            setToolMode(ToolMode::Brush);
        break;
    case Qt::Key_S:
        setToolMode(toolMode_ == ToolMode::Select ? ToolMode::Camera : ToolMode::Select);
        break;
    case Qt::Key_Escape:
        // The stroke is cancelled before the mode changes.
        if (brush_ && brush_->tool.active)
            brush_->cancelStroke();
        setToolMode(ToolMode::Camera);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        Q_EMIT deleteRequested();
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        changeBrushLevel(event->key() == Qt::Key_PageUp ? -1 : 1);
        break;
    default:
        RhiWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Viewport::changeBrushLevel(int step) {
    if (!brush_)
        return;
    int32_t& level = brush_->tool.settings.brush.level;
    // The session's own setting is edited in place, from -1 to 7; Page Down at 7 leaves 7 but
    // still signals.
    level = std::clamp(level + step, -1, 7);
    Q_EMIT brushSettingsChanged();
    updateBrushOverlay();
}

void Viewport::keyReleaseEvent(QKeyEvent* event) {
    const int key = event->key();
    // A held key can send repeated releases too; acting on those would drop the flag while the key
    // is still down.
    if ((key == Qt::Key_B || key == Qt::Key_M) && !event->isAutoRepeat()) {
        (key == Qt::Key_B ? radiusKeyHeld_ : strengthKeyHeld_) = false;
        event->accept();
        return;
    }
    RhiWidget::keyReleaseEvent(event);
}

void Viewport::leaveEvent(QEvent* event) {
    // During a drag the overlay stays when the pointer leaves the widget.
    if (brush_ && dragMode_ == DragMode::None) {
        brush_->clearOverlay();
        updateBrushOverlay();
    }
    RhiWidget::leaveEvent(event);
}

void Viewport::resizeEvent(QResizeEvent* event) {
    // Look-dev's accumulation starts over at a new size, and the next frame does not count as
    // following the last one back to back.
    renderer_.lookdev().resetAccumulation();
    continuous_ = false;
    RhiWidget::resizeEvent(event);
}

void Viewport::tabletEvent(QTabletEvent* event) {
    penPressure_ = std::clamp(float(event->pressure()), 0.0f, 1.0f);
    if (event->type() == QEvent::TabletPress)
        penDown_ = true;
    else if (event->type() == QEvent::TabletRelease)
        penDown_ = false;
    // Unaccepted, the pen's positions and buttons come back as mouse events.
    event->ignore();
}

// Full pressure unless the setting is on and the pen is touching, so a mouse stroke never takes
// over the pen's last value.
float Viewport::strokePressure() const {
    return brush_ && brush_->tool.settings.pressure && penDown_ ? penPressure_ : 1.0f;
}

} // namespace velloran::app
