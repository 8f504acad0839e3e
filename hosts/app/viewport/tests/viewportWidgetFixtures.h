#pragma once

#include "app/strokes/tests/brushSessionFixtures.h"
#include "app/viewport/Viewport.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QStringList>

#include <gtest/gtest.h>

namespace velloran::app::viewporttest {

// Events as the window system delivers them, at exact positions.
void sendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPointF point,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A press at `from`, a move to each point (the button held), a release at the last.
void dragAlong(QWidget& widget, Qt::MouseButton button, const std::vector<QPointF>& points,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void sendKey(QWidget& widget, QEvent::Type type, int key, bool autoRepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void sendWheel(QWidget& widget, int angleDelta);
void sendTablet(QWidget& widget, QEvent::Type type, QPointF point, double pressure);

// Every signal of the viewport but frameDrawn, by name in the order emitted ("message: <text>"
// for messages, "toolModeChanged: <mode>"); frameDrawn is counted.
class SignalLog {
public:
    explicit SignalLog(Viewport& viewport);
    SignalLog(const SignalLog&) = delete;
    SignalLog& operator=(const SignalLog&) = delete;
    QStringList take();
    int frames = 0;

private:
    QObject receiver_; // its connections go with the log
    QStringList names_;
};

// A shown 200 x 200 viewport on the brush document with the fixture's brush session attached
// and the fixture's camera.
struct ShownViewport : brushsessiontest::BrushSessionFixture {
    Viewport viewport;
    RhiWidget::Presentation presentation = RhiWidget::Presentation::Automatic; // before SetUp
    void SetUp() override;
};

// Waits for the viewport's next frame; false after a few seconds without one.
bool waitForFrame(Viewport& viewport, const SignalLog& log);

} // namespace velloran::app::viewporttest
