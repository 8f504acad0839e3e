// The viewport's input table: camera drags, strokes, brush-value drags, selections, keys, the pen
// and the signals each event emits.
#include "app/document/GroomDocument.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"
#include "viewportWidgetFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace velloran::app {
namespace {

using viewporttest::dragAlong;
using viewporttest::sendKey;
using viewporttest::sendMouse;
using viewporttest::sendTablet;
using viewporttest::sendWheel;
using viewporttest::SignalLog;
using Mode = Viewport::ToolMode;

// The comparison is exact, with no float tolerance, so an expected camera has to be built through
// the same OrbitCamera calls, in the same number and with the same float arguments, as the
// viewport makes. A result that is equal on paper but rounded differently fails. The what label
// names the table row in the failure output.
void expectCamera(const OrbitCamera& actual, const OrbitCamera& expected, const char* what) {
    EXPECT_EQ(actual.target.x, expected.target.x) << what;
    EXPECT_EQ(actual.target.y, expected.target.y) << what;
    EXPECT_EQ(actual.target.z, expected.target.z) << what;
    EXPECT_EQ(actual.distance, expected.distance) << what;
    EXPECT_EQ(actual.yaw, expected.yaw) << what;
    EXPECT_EQ(actual.pitch, expected.pitch) << what;
}

struct ViewportInputGl : viewporttest::ShownViewport {
    // A reference into the live session, not a copy: what a test writes here is what the
    // viewport's next event works from.
    BrushToolSettings& settings() { return session.tool.settings; }
    // Held keys pressed and released around the call.
    void withKeysHeld(std::initializer_list<int> keys, const std::function<void()>& call) {
        // Keys go down and come up in list order, so for B and M the B is released while M is
        // still held. An empty list leaves just the call.
        for (const int key : keys)
            sendKey(viewport, QEvent::KeyPress, key);
        call();
        for (const int key : keys)
            sendKey(viewport, QEvent::KeyRelease, key);
    }
};

TEST_F(ViewportInputGl, WheelNotchesDollyOncePerWholeStep) {
    // A step is 120 units and the part below a step is dropped: 240 gives two dollies, 60 and -119
    // give none. The rows share one viewport, so -360 also shows that the 60 of the first row is
    // not saved up: added in, it would leave -300 and only two dollies instead of three.
    const struct {
        int delta;
        int dollies;
        float factor;
    } cases[] = {{60, 0, 1.0f}, {240, 2, 0.9f}, {-360, 3, 1.1f}, {-119, 0, 1.0f}};
    for (const auto& c : cases) {
        SignalLog log(viewport);
        OrbitCamera expected = viewport.camera();
        // Repeated dollies rather than one with the factor squared or cubed, because the exact
        // comparison would see the different rounding.
        for (int i = 0; i < c.dollies; ++i)
            expected.dolly(c.factor);
        sendWheel(viewport, c.delta);
        expectCamera(viewport.camera(), expected, "wheel");
        // Several steps in one wheel event still emit a single signal, and an event without a
        // whole step emits none.
        EXPECT_EQ(log.take(), c.dollies == 0 ? QStringList() : QStringList{"cameraChanged"})
            << c.delta;
    }
}

TEST_F(ViewportInputGl, CameraDragsFollowTheButtonTheModeAndAlt) {
    enum class Op { None, Orbit, Pan, Dolly };
    // Outside Camera mode the left and middle buttons belong to the tool, so they need Alt to move
    // the camera; the right button orbits in each of the three modes.
    const struct {
        const char* what;
        Mode mode;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        Op op;
    } cases[] = {
        {"camera right", Mode::Camera, Qt::RightButton, Qt::NoModifier, Op::Orbit},
        {"camera alt right", Mode::Camera, Qt::RightButton, Qt::AltModifier, Op::Dolly},
        {"camera left", Mode::Camera, Qt::LeftButton, Qt::NoModifier, Op::Orbit},
        {"camera middle", Mode::Camera, Qt::MiddleButton, Qt::NoModifier, Op::Pan},
        {"brush alt left", Mode::Brush, Qt::LeftButton, Qt::AltModifier, Op::Orbit},
        {"brush right", Mode::Brush, Qt::RightButton, Qt::NoModifier, Op::Orbit},
        {"select middle", Mode::Select, Qt::MiddleButton, Qt::NoModifier, Op::None},
        {"select alt middle", Mode::Select, Qt::MiddleButton, Qt::AltModifier, Op::Pan},
        {"select right", Mode::Select, Qt::RightButton, Qt::NoModifier, Op::Orbit},
    };
    for (const auto& c : cases) {
        viewport.setToolMode(c.mode);
        SignalLog log(viewport);
        // Taken afresh for each row, since the camera keeps what the earlier rows did to it.
        OrbitCamera expected = viewport.camera();
        // The two offsets differ in size and sign, so swapped axes or a flipped sign show up.
        // Orbit gets -4 and -2, and dolly gets 1 + 0.005 * 15 = 1.075.
        const int dx = 10, dy = -5;
        switch (c.op) {
        case Op::Orbit:
            expected.orbit(-0.4f * dx, 0.4f * dy);
            break;
        case Op::Pan:
            expected.pan(float(dx), float(dy), viewport.height());
            break;
        case Op::Dolly:
            expected.dolly(1.0f + 0.005f * float(dx - dy));
            break;
        case Op::None:
            break;
        }
        // Two points make a single offset, which matches the single call on the expected camera. A
        // longer path would need one call per segment.
        dragAlong(viewport, c.button, {{100, 100}, {100.0 + dx, 100.0 + dy}}, c.modifiers);
        expectCamera(viewport.camera(), expected, c.what);
        EXPECT_EQ(log.take(), c.op == Op::None ? QStringList() : QStringList{"cameraChanged"})
            << c.what;
        EXPECT_TRUE(document->undoSteps().empty()) << c.what << ": the session got nothing";
        EXPECT_FALSE(viewport.renderer().lookdev().interacting) << c.what;
    }
}

TEST_F(ViewportInputGl,
       AMotionLastsFromACameraPressToItsReleaseThroughAWheelRunAndWhileAValueDrags) {
    GroomRenderer& renderer = viewport.renderer();
    LookdevRenderer& lookdev = renderer.lookdev();
    // Read from the rasteriser at the first frame; set here whatever draws the tests.
    lookdev.linesWhileMoving = true;
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        viewport.setToolMode(Mode::Camera);
        sendMouse(viewport, QEvent::MouseButtonPress, button, {100, 100});
        // The press alone starts the motion, before the mouse has moved.
        EXPECT_TRUE(renderer.inMotion) << button;
        sendMouse(viewport, QEvent::MouseMove, button, {90, 100});
        EXPECT_TRUE(renderer.inMotion) << button;
        sendMouse(viewport, QEvent::MouseButtonRelease, button, {90, 100});
        EXPECT_FALSE(renderer.inMotion) << button;
    }
    // A stroke is not a motion of the view: its strands stay whole.
    viewport.setToolMode(Mode::Brush);
    dragAlong(viewport, Qt::LeftButton, {{100, 100}, {110, 100}});
    EXPECT_FALSE(renderer.inMotion);

    sendWheel(viewport, 120);
    EXPECT_TRUE(renderer.inMotion);
    sendWheel(viewport, 120);
    // A wheel has no release, so the end of its run comes later, through the event loop. The wait
    // polls for up to three seconds and returns as soon as the motion is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !renderer.inMotion; }, 3000));
    EXPECT_FALSE(lookdev.interacting);
    // A drag begun before the run settles keeps the motion to its own release.
    viewport.setToolMode(Mode::Camera);
    sendWheel(viewport, 120);
    sendMouse(viewport, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    // Long enough for the wheel run to end while the button is still down. Its end must not clear
    // the motion that the press now holds.
    QTest::qWait(400);
    EXPECT_TRUE(renderer.inMotion) << "the run settled under the drag";
    // Released where it was pressed: the motion ends even when the drag never moved.
    sendMouse(viewport, QEvent::MouseButtonRelease, Qt::RightButton, {100, 100});
    EXPECT_FALSE(renderer.inMotion);
    // Where the lines do not stand in, a notch is not a motion either.
    lookdev.linesWhileMoving = false;
    sendWheel(viewport, 120);
    EXPECT_FALSE(renderer.inMotion);
    // A value dragged in a panel is one, until its release.
    viewport.setInteracting(true);
    // linesWhileMoving is still off here, so this motion does not depend on it, unlike that of the
    // wheel.
    EXPECT_TRUE(renderer.inMotion);
    viewport.setInteracting(false);
    EXPECT_FALSE(renderer.inMotion);
}

TEST_F(ViewportInputGl, BrushValueDragsPickRadiusOrStrengthByButtonKeysAndShift) {
    viewport.setToolMode(Mode::Brush);
    enum class Value { Radius, Strength };
    const struct {
        const char* what;
        std::initializer_list<int> keys;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        Value value;
    } cases[] = {
        {"middle", {}, Qt::MiddleButton, Qt::NoModifier, Value::Radius},
        {"shift middle", {}, Qt::MiddleButton, Qt::ShiftModifier, Value::Strength},
        {"M left", {Qt::Key_M}, Qt::LeftButton, Qt::NoModifier, Value::Strength},
        {"B left", {Qt::Key_B}, Qt::LeftButton, Qt::NoModifier, Value::Radius},
        {"B M left", {Qt::Key_B, Qt::Key_M}, Qt::LeftButton, Qt::NoModifier, Value::Radius},
        {"B M shift left",
         {Qt::Key_B, Qt::Key_M},
         Qt::LeftButton,
         Qt::ShiftModifier,
         Value::Strength},
    };
    for (const auto& c : cases) {
        // Both values are reset for each row, so that the one which should stay put is checked
        // too.
        settings().radius = 60.0f;
        settings().brush.strength = 1.0f;
        SignalLog log(viewport);
        withKeysHeld(c.keys, [&] {
            // Only the horizontal travel counts: 130.5 - 100 = 30.5 pixels. The radius gains one
            // per pixel, 60 + 30.5 = 90.5, and the strength a hundredth, 1 + 0.305 = 1.305. The
            // vertical swings to 130 and 90 must leave no trace, and the half pixel must not be
            // rounded away.
            dragAlong(viewport, c.button, {{100, 100}, {112.4, 130}, {130.5, 90}}, c.modifiers);
        });
        const bool radius = c.value == Value::Radius;
        EXPECT_FLOAT_EQ(settings().radius, radius ? 90.5f : 60.0f) << c.what;
        EXPECT_FLOAT_EQ(settings().brush.strength, radius ? 1.0f : 1.305f) << c.what;
        EXPECT_EQ(log.take(), QStringList(3, "brushSettingsChanged")) << c.what;
        EXPECT_TRUE(document->undoSteps().empty()) << c.what;
        // With B or M held, the left button changes a value and starts no stroke.
        EXPECT_FALSE(session.tool.active) << c.what;
    }

    // These drags go on from the values of the last row, radius 60 and strength 1.305, and
    // overshoot each limit: 60 + 10000 stops at 2000, 2000 - 10100 stops at 5, and 1.305 - 101
    // stops at -10.
    dragAlong(viewport, Qt::MiddleButton, {{100, 100}, {10100, 100}});
    EXPECT_EQ(settings().radius, 2000.0f);
    dragAlong(viewport, Qt::MiddleButton, {{100, 100}, {-10000, 100}});
    EXPECT_EQ(settings().radius, 5.0f);
    dragAlong(viewport, Qt::MiddleButton, {{100, 100}, {-10000, 100}}, Qt::ShiftModifier);
    EXPECT_EQ(settings().brush.strength, -10.0f);
}

TEST_F(ViewportInputGl, AStrokeSignalsEachDabAndBecomesOneUndoStep) {
    viewport.setToolMode(Mode::Brush);
    // The stroke starts on a guide's tip so that the comb has something to move; otherwise the
    // guide text could stay the same.
    const QPointF start = tipPoint(1);
    std::vector<QPointF> path;
    for (int i = 0; i <= 5; ++i)
        path.push_back(start + QPointF(4.0 * i, 0.0));
    const std::string before = guideText();
    SignalLog log(viewport);
    // A stroke is a motion: a CPU rasteriser draws half of the strands until its release.
    std::vector<bool> inMotion;
    // Serves as the context of the connection. It is declared after the vector and so destroyed
    // before it, which cuts the connection while the vector still exists.
    QObject receiver;
    QObject::connect(&viewport, &Viewport::strokeDabbed, &receiver,
                     [&] { inMotion.push_back(viewport.renderer().inMotion); });
    dragAlong(viewport, Qt::LeftButton, path);
    // Sampled inside the signal, because after the drag the motion is already over. Six path
    // points give six dabs, and the first one already sees the motion.
    EXPECT_EQ(inMotion, std::vector<bool>(6, true));
    EXPECT_FALSE(viewport.renderer().inMotion);
    QStringList expected{"strokeStarted"};
    expected << QStringList(6, "strokeDabbed") << "strokeReleasing"
             << "strokeEnded";
    EXPECT_EQ(log.take(), expected);
    // Asserted before the undo text is read: the six dabs must have been folded into one step.
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo comb stroke");
    EXPECT_NE(guideText(), before);
    EXPECT_FALSE(viewport.renderer().lookdev().interacting);
}

TEST_F(ViewportInputGl, EscapeInAStrokeEndsItsMotion) {
    viewport.setToolMode(Mode::Brush);
    const QPointF start = tipPoint(1);
    viewporttest::sendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, start);
    viewporttest::sendMouse(viewport, QEvent::MouseMove, Qt::LeftButton, start + QPointF(4, 0));
    ASSERT_TRUE(viewport.renderer().inMotion);
    // No mouse release is sent in this test, so Escape alone has to end the motion and let
    // look-dev go on.
    QTest::keyClick(&viewport, Qt::Key_Escape);
    EXPECT_EQ(viewport.toolMode(), Mode::Camera);
    EXPECT_FALSE(viewport.renderer().inMotion) << "the strands come back whole";
    EXPECT_FALSE(viewport.renderer().lookdev().interacting) << "look-dev refines again";
}

TEST_F(ViewportInputGl, ASelectReleaseUnderThreePixelsIsAClickElseABox) {
    viewport.setToolMode(Mode::Select);
    // Off the tip away from the root: a click at the release hits the tip (pick radius 12), a
    // box from the press to the release holds no guide point.
    const QPointF tip = tipPoint(1);
    const QPointF root = rootPoint(1);
    // One pixel on each axis, pointing from the root to the tip. A tie counts as positive, so
    // neither part is ever zero.
    const QPointF away(tip.x() >= root.x() ? 1.0 : -1.0, tip.y() >= root.y() ? 1.0 : -1.0);
    const QPointF press = tip + 4.5 * away;
    const struct {
        double dx, dy;
        std::vector<uint64_t> selected;
    } cases[] = {{2.9, 2.9, {1}}, {3.0, 2.9, {}}, {2.9, 3.0, {}}};
    for (const auto& c : cases) {
        document->setSelection({});
        SignalLog log(viewport);
        const QPointF release = press + QPointF(c.dx * away.x(), c.dy * away.y());
        dragAlong(viewport, Qt::LeftButton, {press, release});
        EXPECT_EQ(document->selectedGuides, c.selected) << c.dx << ", " << c.dy;
        // A box that catches nothing still reports a change.
        EXPECT_EQ(log.take(), QStringList{"selectionChanged"});
    }
}

TEST_F(ViewportInputGl, AFailedSelectionIsReported) {
    // A group name the guide writer refuses: the solo edit of the selection cannot be written.
    auto guides = std::make_shared<GuideHierarchy>(*document->session().currentHierarchy());
    // The byte 0xff is never valid in UTF-8, and nlohmann::json throws type_error 316 when it has
    // to dump such a string.
    guides->addGroup("\xff", 0);
    document->session().setHierarchy(guides);
    viewport.setToolMode(Mode::Select);
    SignalLog log(viewport);
    dragAlong(viewport, Qt::LeftButton, {tipPoint(1), tipPoint(1)});
    const QStringList signals_ = log.take();
    // Stops here on a wrong count, since both entries are indexed below.
    ASSERT_EQ(signals_.size(), 2) << signals_.join(", ").toStdString();
    EXPECT_TRUE(signals_[0].startsWith("message: select: [json.exception.type_error.316]"))
        << signals_[0].toStdString();
    // The failure does not swallow the signal: the message comes first, then the change.
    EXPECT_EQ(signals_[1], "selectionChanged");
}

TEST_F(ViewportInputGl, PageKeysStepTheLevelWithinItsRange) {
    viewport.setToolMode(Mode::Brush);
    const struct {
        int key;
        int from, to;
    } cases[] = {{Qt::Key_PageUp, -1, -1},
                 {Qt::Key_PageDown, 7, 7},
                 {Qt::Key_PageUp, 2, 1},
                 {Qt::Key_PageDown, 2, 3}};
    for (const auto& c : cases) {
        settings().brush.level = c.from;
        SignalLog log(viewport);
        // Built by hand because the accepted flag has to be read from the event after delivery.
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &event);
        EXPECT_TRUE(event.isAccepted());
        EXPECT_EQ(settings().brush.level, c.to);
        EXPECT_EQ(log.take(), QStringList{"brushSettingsChanged"});
    }
    Viewport alone;
    SignalLog log(alone);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(&alone, &event);
    EXPECT_TRUE(event.isAccepted()) << "accepted without a session too";
    EXPECT_EQ(log.take(), QStringList());
}

TEST_F(ViewportInputGl, ModeKeysSwitchToolsAndEscapeCancelsALiveStroke) {
    SignalLog log(viewport);
    sendKey(viewport, QEvent::KeyPress, Qt::Key_S);
    sendKey(viewport, QEvent::KeyPress, Qt::Key_S);
    // S toggles: the first press enters Select, the second goes back to Camera.
    EXPECT_EQ(log.take(), (QStringList{"toolModeChanged: 2", "toolModeChanged: 0"}));
    sendKey(viewport, QEvent::KeyPress, Qt::Key_Delete);
    sendKey(viewport, QEvent::KeyPress, Qt::Key_Backspace);
    EXPECT_EQ(log.take(), QStringList(2, "deleteRequested"));

    // Tapping M from Camera mode enters Brush, and letting go does not return to Camera.
    sendKey(viewport, QEvent::KeyPress, Qt::Key_M);
    sendKey(viewport, QEvent::KeyRelease, Qt::Key_M);
    EXPECT_EQ(viewport.toolMode(), Mode::Brush);
    sendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, tipPoint(1));
    ASSERT_TRUE(session.tool.active);
    // Drops the signals of the mode change and the press, so that the next check sees only what
    // Escape emits.
    log.take();
    sendKey(viewport, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(session.tool.active);
    EXPECT_EQ(viewport.toolMode(), Mode::Camera);
    EXPECT_EQ(log.take(), QStringList{"toolModeChanged: 0"});
    // The button comes up after the cancel. This late release must neither finish the stroke nor
    // add an undo step.
    sendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, tipPoint(1));
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(log.take(), QStringList());
}

TEST_F(ViewportInputGl, AnAutoRepeatedBActsOnceAndOnlyTheLastReleaseLetsGo) {
    SignalLog log(viewport);
    sendKey(viewport, QEvent::KeyPress, Qt::Key_B);
    // The last argument marks a key event as auto-repeat. A repeating key can deliver releases as
    // well as presses while it is physically down, so a marked release must not count as letting
    // go.
    sendKey(viewport, QEvent::KeyPress, Qt::Key_B, true);
    sendKey(viewport, QEvent::KeyRelease, Qt::Key_B, true);
    sendKey(viewport, QEvent::KeyPress, Qt::Key_B, true);
    EXPECT_EQ(log.take(), QStringList{"toolModeChanged: 1"});
    settings().radius = 60.0f;
    dragAlong(viewport, Qt::LeftButton, {{100, 100}, {110, 100}});
    EXPECT_EQ(settings().radius, 70.0f) << "B is still held: a left drag sets the radius";
    EXPECT_TRUE(document->undoSteps().empty());
    sendKey(viewport, QEvent::KeyRelease, Qt::Key_B);
    log.take();
    // The same button now strokes: the radius stays at 70 from the drag before, and the undo step
    // shows that the guides were edited.
    dragAlong(viewport, Qt::LeftButton, {tipPoint(1), tipPoint(1) + QPointF(20, 0)});
    EXPECT_EQ(settings().radius, 70.0f);
    EXPECT_EQ(document->undoSteps().size(), 1u) << "released: a left drag strokes";
}

// A plain TEST, so the viewport has no session from the fixture. Both the direct call and the keys
// must leave the mode alone and emit nothing.
TEST(ViewportWithoutSessionGl, BrushAndSelectStayCameraSilently) {
    Viewport viewport;
    SignalLog log(viewport);
    viewport.setToolMode(Mode::Brush);
    sendKey(viewport, QEvent::KeyPress, Qt::Key_B);
    sendKey(viewport, QEvent::KeyPress, Qt::Key_S);
    EXPECT_EQ(viewport.toolMode(), Mode::Camera);
    EXPECT_EQ(log.take(), QStringList());
}

TEST_F(ViewportInputGl, PenPressureCountsOnlyWithTheSwitchOnAndThePenDown) {
    viewport.setToolMode(Mode::Brush);
    const struct {
        bool pressureSwitch;
        bool penDown;
        float expected;
    } cases[] = {{true, true, 0.25f}, {false, true, 1.0f}, {true, false, 1.0f}};
    for (const auto& c : cases) {
        settings().pressure = c.pressureSwitch;
        const QPointF at = tipPoint(1);
        sendTablet(viewport, QEvent::TabletPress, at, 0.25);
        if (!c.penDown)
            sendTablet(viewport, QEvent::TabletRelease, at, 0.25);
        sendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, at);
        EXPECT_FLOAT_EQ(session.tool.pressure, c.expected) << c.pressureSwitch << " " << c.penDown;
        sendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, at);
        sendTablet(viewport, QEvent::TabletRelease, at, 0.0);
    }
}

TEST_F(ViewportInputGl, AFailedPressOrMoveEndsTheDragWithItsMessage) {
    viewport.setToolMode(Mode::Brush);
    session.setDocument(nullptr);
    SignalLog log(viewport);
    // The press already fails, and the rest of the drag must not repeat the message.
    dragAlong(viewport, Qt::LeftButton, {{100, 100}, {110, 100}});
    EXPECT_EQ(log.take(), QStringList{"message: no groom open to brush"});

    session.setDocument(document.get());
    // A texture paint brush whose clock throws once armed, after the press.
    settings().setTool("paint");
    settings().paintKind = "texture";
    settings().brush.attribute = "mask";
    settings().radius = 20.0f;
    bool armed = false;
    // Returns 0 until armed, so the press can start a real stroke and the failure falls in the
    // first move.
    session.tool.clock = [&armed]() -> int64_t {
        if (armed)
            throw std::runtime_error("x");
        return 0;
    };
    sendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
    ASSERT_TRUE(session.tool.active) << session.error;
    armed = true;
    log.take();
    sendMouse(viewport, QEvent::MouseMove, Qt::LeftButton, {110, 100});
    sendMouse(viewport, QEvent::MouseMove, Qt::LeftButton, {120, 100});
    sendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, {120, 100});
    EXPECT_EQ(log.take(), QStringList{"message: drag: x"}) << "one message, then nothing";
    // The failed move has to clear this itself, as the later release finds no drag to end.
    EXPECT_FALSE(viewport.renderer().lookdev().interacting);
}

} // namespace
} // namespace velloran::app
