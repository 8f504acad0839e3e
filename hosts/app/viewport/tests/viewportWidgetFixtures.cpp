/*
 * Sends a viewport widget made-up mouse, key, wheel and pen events and records the signals it
 * emits. QApplication::sendEvent delivers an event before it returns, so a test can read SignalLog
 * straight after a gesture. Frames come later, from the event loop, which is why waitForFrame
 * spins it until the log's frame count rises. ShownViewport supplies the exposed widget that such
 * frames need.
 */
#include "viewportWidgetFixtures.h"

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace velloran::app::viewporttest {
namespace {

const QPointingDevice* stylus() {
    // One device for all tablet events, so the press, moves and release of a stroke come from the
    // same pen.
    static const QPointingDevice device(
        QStringLiteral("test stylus"), 4242, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &device;
}

// The buttons still down once the event has happened: a left press or left drag gives LeftButton,
// a release or a move with NoButton (a hover) gives none. It models one button at a time.
Qt::MouseButtons heldButtons(QEvent::Type type, Qt::MouseButton button) {
    return type == QEvent::MouseButtonRelease ||
                   (type == QEvent::MouseMove && button == Qt::NoButton)
               ? Qt::NoButton
               : Qt::MouseButtons(button);
}

} // namespace

void sendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPointF point,
               Qt::KeyboardModifiers modifiers) {
    // No button causes a move, so the event's own button is NoButton then, and the dragged one
    // appears in the held set alone.
    QMouseEvent event(type, point, widget.mapToGlobal(point),
                      type == QEvent::MouseMove ? Qt::NoButton : button, heldButtons(type, button),
                      modifiers);
    QApplication::sendEvent(&widget, &event);
}

void dragAlong(QWidget& widget, Qt::MouseButton button, const std::vector<QPointF>& points,
               Qt::KeyboardModifiers modifiers) {
    // `points` must not be empty. A single point gives a press and a release there with no move
    // between; otherwise the release repeats the last move's position.
    sendMouse(widget, QEvent::MouseButtonPress, button, points.front(), modifiers);
    for (std::size_t i = 1; i < points.size(); ++i)
        sendMouse(widget, QEvent::MouseMove, button, points[i], modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, button, points.back(), modifiers);
}

void sendKey(QWidget& widget, QEvent::Type type, int key, bool autoRepeat,
             Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&widget, &event);
}

void sendWheel(QWidget& widget, int angleDelta) {
    const QPointF at(50, 50);
    // The angle is in eighths of a degree, so one notch of a common wheel is 120; the pixel delta
    // stays null.
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

void sendTablet(QWidget& widget, QEvent::Type type, QPointF point, double pressure) {
    // A move has the left button held, so unlike sendMouse this cannot send a hovering pen.
    QTabletEvent event(type, stylus(), point, widget.mapToGlobal(point), pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                       type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    QApplication::sendEvent(&widget, &event);
}

SignalLog::SignalLog(Viewport& viewport) {
    // Makes a slot without parameters, which Qt lets connect to signals that have some, dropping
    // their arguments. It keeps the bare `name` pointer, so pass string literals, and `this`, so
    // the log must stay where it was made.
    const auto record = [this](const char* name) {
        return [this, name] { names_ << QString::fromLatin1(name); };
    };
    QObject::connect(&viewport, &Viewport::cameraChanged, &receiver_, record("cameraChanged"));
    QObject::connect(&viewport, &Viewport::frameDrawn, &receiver_, [this] { ++frames; });
    QObject::connect(&viewport, &Viewport::toolModeChanged, &receiver_,
                     [this](Viewport::ToolMode mode) {
                         names_ << QStringLiteral("toolModeChanged: %1").arg(int(mode));
                     });
    QObject::connect(&viewport, &Viewport::strokeStarted, &receiver_, record("strokeStarted"));
    QObject::connect(&viewport, &Viewport::strokeReleasing, &receiver_, record("strokeReleasing"));
    QObject::connect(&viewport, &Viewport::strokeDabbed, &receiver_, record("strokeDabbed"));
    QObject::connect(&viewport, &Viewport::strokeEnded, &receiver_, record("strokeEnded"));
    QObject::connect(&viewport, &Viewport::brushSettingsChanged, &receiver_,
                     record("brushSettingsChanged"));
    QObject::connect(&viewport, &Viewport::selectionChanged, &receiver_,
                     record("selectionChanged"));
    QObject::connect(&viewport, &Viewport::deleteRequested, &receiver_, record("deleteRequested"));
    QObject::connect(&viewport, &Viewport::message, &receiver_,
                     [this](const QString& text) { names_ << QStringLiteral("message: ") + text; });
}

// Empties the list, so each call gives the names since the one before; `frames` is not reset.
QStringList SignalLog::take() {
    QStringList names = names_;
    names_.clear();
    return names;
}

void ShownViewport::SetUp() {
    // Shown without OpenGL (the binary run by hand on its offscreen default), the widget crashes
    // Qt's composition, which would leave the fixture's scratch folder behind.
    if (!QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::OpenGL))
        GTEST_SKIP() << "no OpenGL on this platform: the Gl suites run on xcb, as ctest runs them";
    BrushSessionFixture::SetUp();
    // Camera, size, session and presentation are set before show(), so that the first frame
    // already has them.
    viewport.camera() = camera;
    viewport.resize(viewSize, viewSize);
    viewport.setBrushSession(&session);
    viewport.setPresentation(presentation);
    viewport.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewport));
    // A window manager may impose another size, which would shift the pixel positions that tests
    // compute from viewSize.
    ASSERT_EQ(viewport.size(), QSize(viewSize, viewSize));
}

bool waitForFrame(Viewport& viewport, const SignalLog& log) {
    // Read before update(), so that the requested frame counts as new. update() merely schedules a
    // repaint, and qWaitFor runs the events that draw it, for up to 5000 ms. The log must belong
    // to this viewport.
    const int before = log.frames;
    viewport.update();
    return QTest::qWaitFor([&] { return log.frames > before; }, 5000);
}

} // namespace velloran::app::viewporttest
