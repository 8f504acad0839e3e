/*
 * Drives a NodeGraphView with synthetic pointer, wheel and key events and checks what they leave
 * behind in three places: the view's state, the groom document, and a log of signals the view
 * emits. The events go straight to a view that is not shown and are handled before the send
 * returns, so a test can look at a gesture between its press and its release. Points come from the
 * view's own geometry, turned from scene units into view pixels at the zoom and pan of that
 * moment. A point taken before a zoom, a move or a reload may therefore no longer lie on its item.
 */
#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace velloran::app {
namespace {

using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

// Records the types of the events the view passes on.
class EventRecorder : public QObject {
public:
    std::vector<QEvent::Type> types;

protected:
    // Answering true marks the event as handled and keeps it from QObject's own handling. The type
    // is noted first, so the list gives the order of arrival.
    bool event(QEvent* event) override {
        types.push_back(event->type());
        return true;
    }
};

// The pointer helpers take view pixels, while an item's pos and size are scene units; bodyOf,
// headerOf, inputOf and outputOf convert between the two. A distance dragged in pixels must be
// divided by the zoom before it is compared with a node's position: 40 pixels at zoom 0.5 are 80
// scene units.
class GraphInteractionTest : public graphtest::FixtureViewTest {
protected:
    GraphInteractionTest() {
        // The three signals share one log, so comparing the whole log checks their order and also
        // that none of the others was sent.
        QObject::connect(&view, &NodeGraphView::edited, [this] { log.push_back("edited"); });
        QObject::connect(&view, &NodeGraphView::message, [this](const QString& text) {
            log.push_back("message " + text.toStdString());
        });
        QObject::connect(&view, &NodeGraphView::hideRequested, [this] { log.push_back("hide"); });
    }

    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers) {
        // The held buttons are those after the event, as Qt reports them: a press includes its own
        // button, a release does not, and a move names no button but still holds the left one.
        // sendEvent runs the handler at once, without the event queue.
        QMouseEvent event(type, at, view.mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    void press(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void move(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    void release(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void drag(const QPointF& from, const QPointF& to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(from, modifiers);
        // The halfway point gives two moves per drag, so a result that kept just the last step, or
        // added up the offsets from the press, would miss the expected place.
        move((from + to) / 2, modifiers);
        move(to, modifiers);
        release(to, modifiers);
    }
    void doubleClick(const QPointF& at) {
        // Qt sends a double click as press, release, double click, release, with the double click
        // in place of a second press. The first pair acts as a plain click and may already change
        // the selection.
        press(at);
        release(at);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        release(at);
    }
    void wheel(const QPointF& at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The pixel delta stays empty and the angle delta carries the turn, 120 for one notch of a
        // common wheel.
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }

    const NodeItem& item(const std::string& name) const {
        // An unknown name gives index -1, which as a size_t is past the end, so at() throws and
        // the test fails instead of reading a wrong node. The reference points into the view's
        // state: copy what has to outlast a reload.
        return view.state().nodes.at(std::size_t(view.state().nodeIndex(name)));
    }
    // A point on the node's body, below its header and clear of its ports, in view pixels.
    QPointF bodyOf(const std::string& name) const {
        const NodeItem& node = item(name);
        return view.state().toView(node.pos + QPointF(node.size.width() / 2, 40));
    }
    QPointF headerOf(const std::string& name) const {
        // 40 right and 14 down is in the header and clear of the bypass toggle, which begins 134
        // from the node's left edge.
        return view.state().toView(item(name).pos + QPointF(40, 14));
    }
    QPointF inputOf(const std::string& name, int port) const {
        return view.state().toView(inputPortPos(item(name), port));
    }
    QPointF outputOf(const std::string& name, int port) const {
        return view.state().toView(outputPortPos(item(name), port));
    }
    int inputNamed(const std::string& node, const std::string& input) const {
        const std::vector<PortItem>& inputs = item(node).inputs;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i].name == input)
                return int(i);
        // The failure is recorded without stopping the test; port 0 lets the caller go on.
        ADD_FAILURE() << node << " has no input " << input;
        return 0;
    }
    // Far below and right of every item.
    QPointF emptySpace() const { return view.state().toView(QPointF(3000, 3000)); }

    bool stored(const std::string& name, QPointF* at = nullptr) const {
        // NaN equals no number, so a coordinate the document leaves unwritten can't pass for an
        // expected one.
        float x = NAN;
        float y = NAN;
        const bool has = document->nodePosition(name, &x, &y);
        if (at)
            *at = QPointF(x, y);
        return has;
    }
    bool connected(const std::string& from, const std::string& to, const std::string& input) const {
        // The output is not compared, so a wire from another output of the same node would count
        // too.
        for (const NodeConnection& c : document->connections())
            if (c.from == from && c.to == to && c.input == input)
                return true;
        return false;
    }
    static QPointF asStored(const QPointF& point) {
        // The document hands positions out as floats, so an expected point must lose the same
        // digits: 0.1 comes back as about 0.1000000015, which differs from the double 0.1.
        return {double(float(point.x())), double(float(point.y()))};
    }

    Log log;
};

// The press on empty space clears the selection at once, before it is known whether a band
// follows. Three pixels of travel are too few for a band, so the release leaves neither a
// selection nor a band rectangle.
TEST_F(GraphInteractionTest, AShortBandIsAClickThatClearsTheSelection) {
    view.setSelection({"length", "scatter"});
    const QPointF start = emptySpace();
    press(start);
    EXPECT_TRUE(view.state().selection.empty());
    move(start + QPointF(3, 0));
    release(start + QPointF(3, 0));
    EXPECT_TRUE(view.state().selection.empty());
    EXPECT_EQ(view.state().currentNode, "");
    EXPECT_TRUE(view.state().band.isNull());
}

TEST_F(GraphInteractionTest, ABandSelectsWhatItMeetsAndAddsWithShift) {
    // Bands from left of the first column (over the backdrop's body, no hit zone) into a node.
    const auto bandInto = [&](const std::string& node, Qt::KeyboardModifiers modifiers) {
        const QRectF rect = view.nodeViewRect(node);
        // Starts 8 pixels outside the node's left edge, since a press on the node would drag it,
        // and ends at the centre so that band and node surely overlap.
        drag(QPointF(rect.left() - 8, rect.top() + 4), rect.center(), modifiers);
    };
    view.selectNode("length");
    // length was selected before and is gone afterwards: a band without Shift replaces the
    // selection.
    bandInto("guides", Qt::NoModifier);
    EXPECT_EQ(view.state().selection, Names{"guides"});
    bandInto("scalp", Qt::ShiftModifier);
    // Added to, with the current node kept current at the end.
    EXPECT_EQ(view.state().selection, (Names{"scalp", "guides"}));
    bandInto("field", Qt::NoModifier);
    EXPECT_EQ(view.state().selection, Names{"field"});
}

TEST_F(GraphInteractionTest, ClicksWithModifiersEditTheSelection) {
    view.setSelection({"scalp", "guides"});
    // Ctrl on a node outside the selection appends it, and the last name in the selection is the
    // current node.
    press(bodyOf("length"), Qt::ControlModifier);
    release(bodyOf("length"), Qt::ControlModifier);
    EXPECT_EQ(view.state().selection, (Names{"scalp", "guides", "length"}));
    // Shift on a node that is already selected does not drop it but moves it to the end: scalp,
    // guides, length becomes guides, length, scalp.
    press(bodyOf("scalp"), Qt::ShiftModifier);
    release(bodyOf("scalp"), Qt::ShiftModifier);
    EXPECT_EQ(view.state().selection, (Names{"guides", "length", "scalp"}));
    // Ctrl on a selected node takes it out. The last name is still scalp, so the current node does
    // not change.
    press(bodyOf("guides"), Qt::ControlModifier);
    release(bodyOf("guides"), Qt::ControlModifier);
    EXPECT_EQ(view.state().selection, (Names{"length", "scalp"}));
    EXPECT_EQ(view.state().currentNode, "scalp");
    EXPECT_FALSE(stored("scalp"));
}

// The fixture graph starts without stored positions, so a true answer from stored() would mean
// that the click itself had written one and fixed the node in place.
TEST_F(GraphInteractionTest, APressWithoutAMoveWritesNoPosition) {
    press(bodyOf("length"));
    release(bodyOf("length"));
    EXPECT_FALSE(stored("length"));
    EXPECT_EQ(view.state().selection, Names{"length"});
    EXPECT_EQ(view.state().dragMode, DragMode::None);
}

TEST_F(GraphInteractionTest, DraggingAnUnselectedNodeMovesItAlone) {
    view.setSelection({"scalp", "guides"});
    const QPointF before = item("length").pos;
    const QPointF scalp = item("scalp").pos;
    const double zoom = view.state().zoom;
    // Both arguments are worked out before the first event, so the end point is measured from
    // where the node stood at the press.
    drag(bodyOf("length"), bodyOf("length") + QPointF(40, 20));
    // Pressing a node outside the selection selects it alone, so the two selected before are not
    // carried along.
    EXPECT_EQ(view.state().selection, Names{"length"});
    QPointF at;
    ASSERT_TRUE(stored("length", &at));
    EXPECT_EQ(at, asStored(before + QPointF(40, 20) / zoom));
    EXPECT_FALSE(stored("scalp"));
    EXPECT_EQ(item("scalp").pos, scalp);
    // Moving a node sends no edited signal, although the document now holds a position for it.
    EXPECT_TRUE(log.empty());
}

TEST_F(GraphInteractionTest, DraggingOneOfThreeSelectedMovesAllThree) {
    const Names three{"scalp", "length", "field"};
    view.setSelection(three);
    std::vector<QPointF> before;
    for (const std::string& name : three)
        before.push_back(item(name).pos);
    const QPointF step = QPointF(-30, 50) / view.state().zoom;
    drag(bodyOf("length"), bodyOf("length") + QPointF(-30, 50));
    // The press on length keeps the three together and makes it current by moving it to the end.
    // The list named three keeps its own order, and the saved places are matched by index in that
    // list, not in the selection.
    EXPECT_EQ(view.state().selection, (Names{"scalp", "field", "length"}));
    EXPECT_EQ(view.state().currentNode, "length");
    for (std::size_t i = 0; i < three.size(); ++i) {
        QPointF at;
        ASSERT_TRUE(stored(three[i], &at)) << three[i];
        EXPECT_EQ(at, asStored(before[i] + step)) << three[i];
    }
    EXPECT_FALSE(stored("guides"));
    // The moved wires follow their nodes.
    for (const WireItem& wire : view.state().wires)
        EXPECT_EQ(wire.path, wirePath(view.state().nodes, wire));
}

TEST_F(GraphInteractionTest, ABackdropResizeStopsAtItsSmallestSize) {
    const QPointF grip = view.backdropGripRect(0).center();
    // Dragging the grip 2000 pixels up and left would turn the size negative. It stops at 120 by
    // 80, and the corner opposite the grip stays at (-20, -40).
    drag(grip, grip - QPointF(2000, 2000));
    EXPECT_EQ(view.backdropRect(0), QRectF(-20, -40, 120, 80));
    const nlohmann::json& backdrop = document->graphJson["backdrops"][0];
    EXPECT_EQ(backdrop["w"], 120.0);
    EXPECT_EQ(backdrop["h"], 80.0);
    EXPECT_EQ(view.state().selectedBackdrop, 0);
}

TEST_F(GraphInteractionTest, ABackdropMoveCarriesTheNodesCentredInIt) {
    const QPointF title = view.backdropTitleRect(0).center();
    // Back where it started: nothing is written.
    document->modified = false;
    // The modified flag was just cleared, so a true value after the release can come from this
    // gesture alone. The pointer does travel 60 pixels and back, so what counts is where the drag
    // ends, not whether the pointer moved.
    press(title);
    move(title + QPointF(60, 60));
    move(title);
    release(title);
    EXPECT_FALSE(document->modified);
    EXPECT_FALSE(stored("scalp"));

    const QRectF start = view.backdropRect(0);
    // Places are copied before the drag changes them. A node belongs to the backdrop by its
    // centre: one that overlaps the edge but has its centre outside stays behind.
    std::map<std::string, QPointF> before;
    Names inside;
    for (const NodeItem& node : view.state().nodes) {
        before[node.name] = node.pos;
        if (start.contains(node.rect().center()))
            inside.push_back(node.name);
    }
    // Makes sure that both branches of the loop below are reached: some nodes are carried and at
    // least one is not.
    ASSERT_GE(inside.size(), 2u);
    ASSERT_LT(inside.size(), before.size());
    const QPointF step = QPointF(50, 30) / view.state().zoom;
    drag(title, title + QPointF(50, 30));
    EXPECT_EQ(view.backdropRect(0).topLeft(), start.topLeft() + step);
    for (const auto& [name, pos] : before) {
        QPointF at;
        if (std::find(inside.begin(), inside.end(), name) == inside.end()) {
            EXPECT_FALSE(stored(name)) << name;
            EXPECT_EQ(item(name).pos, pos) << name;
            continue;
        }
        ASSERT_TRUE(stored(name, &at)) << name;
        // The document's value has been through float while the item keeps the double, so the two
        // are compared with different expected points.
        EXPECT_EQ(at, asStored(pos + step)) << name;
        EXPECT_EQ(item(name).pos, pos + step) << name;
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(GraphInteractionTest, AWirePulledOffAnInputDisconnectsOnEmptySpace) {
    const QPointF input = inputOf("output", inputNamed("output", "strands"));
    // Dropped back on its input: nothing changes.
    drag(input, input);
    // Pulling on a connected input takes up its wire. A drop one pixel away is still within reach
    // of that input and puts the wire back without an edit; a disconnect followed by a connect
    // would show in the log.
    drag(input, input + QPointF(0, 1));
    EXPECT_TRUE(connected("length", "output", "strands"));
    EXPECT_TRUE(log.empty());

    // On empty space the same pull removes the connection, as a single edit. The -1 values say
    // that no wire is held any longer.
    drag(input, emptySpace());
    EXPECT_FALSE(connected("length", "output", "strands"));
    EXPECT_EQ(log, Log{"edited"});
    EXPECT_EQ(view.state().wireFromNode, -1);
    EXPECT_EQ(view.state().wireDetachedNode, -1);
}

TEST_F(GraphInteractionTest, AWireDroppedOnAFreeInputConnects) {
    const QPointF from = outputOf("length", 0);
    // This gives an output a second wire: length already feeds the Output node.
    drag(from, inputOf("script", inputNamed("script", "strands")));
    EXPECT_TRUE(connected("length", "script", "strands"));
    EXPECT_EQ(log, Log{"edited"});
}

TEST_F(GraphInteractionTest, AWireOffTargetSaysWhereToDropIt) {
    struct Case {
        const char* target;
        bool onOutput;
        const char* said;
    };
    // onOutput picks the drop point, the target's first output or its body. A null said means that
    // the drop passes in silence.
    const Case cases[] = {
        {"length", false, "message Drop the wire on an input port"},
        {"length", true, "message Drop the wire on an input (the ports on a node's left)"},
        {"scalp", true, nullptr}, // its own output
    };
    const std::size_t wires = document->connections().size();
    for (const Case& c : cases) {
        log.clear();
        const QPointF from = outputOf("scalp", 0);
        const QPointF to = c.onOutput ? outputOf(c.target, 0) : bodyOf(c.target);
        press(from);
        move(to);
        // While the wire hovers over another node's output, the sentence is in wireMessage; the
        // drop then sends a different one through the signal. Over a body or the wire's own output
        // the hover text stays empty.
        if (c.onOutput && std::string(c.target) != "scalp")
            EXPECT_EQ(view.state().wireMessage,
                      QStringLiteral("Outputs don't connect to outputs: drop it on an input"));
        else
            EXPECT_EQ(view.state().wireMessage, QString()) << c.target;
        release(to);
        EXPECT_EQ(log, c.said ? Log{c.said} : Log{}) << c.target;
        EXPECT_EQ(document->connections().size(), wires);
        EXPECT_EQ(view.state().wireMessage, QString());
    }
}

TEST_F(GraphInteractionTest, ARefusedInputGivesTheChecksSentence) {
    const int input = inputNamed("length", "strands");
    // Asking the check itself for its sentence keeps the test free of the wording. Both the hover
    // text and the message at the drop have to match it.
    const QString problem = view.connectionProblem(view.state().nodeIndex("field"), 0,
                                                   view.state().nodeIndex("length"), input);
    ASSERT_FALSE(problem.isEmpty());
    press(outputOf("field", 0));
    move(inputOf("length", input));
    EXPECT_EQ(view.state().wireMessage, problem);
    release(inputOf("length", input));
    EXPECT_EQ(log, Log{"message " + problem.toStdString()});
    EXPECT_FALSE(connected("field", "length", "strands"));
    // A refused wire must not push out the connection the input already has.
    EXPECT_TRUE(connected("interpolate", "length", "strands"));
}

TEST_F(GraphInteractionTest, AWireClickedSelectsItAndDeleteTakesOnlyThatConnection) {
    // A node selected at the start makes the Delete below telling: if the click on the wire did
    // not clear the selection, scalp could go too.
    view.selectNode("scalp");
    const WireItem& wire = view.state().wires.front();
    // Half way along the path is away from the ports at its ends. The point is worked out before
    // the press, while the reference into the view's state is still fresh.
    const QPointF onWire = view.state().toView(wire.path.pointAtPercent(0.5));
    press(onWire);
    release(onWire);
    // The check is for some selected wire, not for index 0, so it still holds where another wire
    // crosses at this point.
    const int selected = view.state().selectedWire;
    ASSERT_GE(selected, 0);
    EXPECT_TRUE(view.state().selection.empty());
    EXPECT_EQ(view.state().currentNode, "");
    const std::size_t nodes = view.state().nodes.size();
    const std::size_t wires = document->connections().size();
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(document->connections().size(), wires - 1);
    EXPECT_EQ(view.state().nodes.size(), nodes);
    EXPECT_EQ(view.state().selectedWire, -1);
    EXPECT_EQ(log, Log{"edited"});
}

TEST_F(GraphInteractionTest, OneWheelNotchZoomsAboutTheCursor) {
    // A single node framed is shown at zoom 1.
    view.selectNode("length");
    view.frameSelected();
    ASSERT_DOUBLE_EQ(view.state().zoom, 1.0);
    struct Case {
        int delta;
        double zoom;
    };
    // The cases run on from one another. 60 and 119 leave the zoom at 1.15 and are not saved up,
    // as together they would make a notch; 240 then adds two notches, giving 1.15 cubed, and 360
    // three more. Twenty notches down from 2.17 would give about 0.13, so the zoom stops at 0.25.
    const Case cases[] = {
        {120, 1.15},
        {60, 1.15}, // half a notch
        {119, 1.15},
        {240, 1.15 * 1.15 * 1.15},
        {360, std::pow(1.15, 6)},
        {120, 2.5}, // 2.66 is past the largest zoom
        {-120, 2.5 / 1.15},
        {-2400, 0.25},
    };
    const QPointF cursor(310, 220);
    for (const Case c : cases) {
        // The scene point under the cursor is read before the zoom and must land on the same pixel
        // after it, also where the zoom is held at a limit.
        const QPointF under = view.state().toScene(cursor);
        wheel(cursor, c.delta);
        EXPECT_NEAR(view.state().zoom, c.zoom, 1e-12) << c.delta;
        const QPointF after = view.state().toView(under);
        EXPECT_NEAR(after.x(), cursor.x(), 1e-9) << c.delta;
        EXPECT_NEAR(after.y(), cursor.y(), 1e-9) << c.delta;
    }
}

TEST_F(GraphInteractionTest, AltPassesPointerAndWheelToTheViewport) {
    EventRecorder viewport;
    view.setViewport(&viewport);
    const QPointF at = bodyOf("length");
    // The point lies on a node, so a view that handled these events itself would select or drag
    // length.
    press(at, Qt::AltModifier);
    move(at + QPointF(20, 0), Qt::AltModifier);
    release(at + QPointF(20, 0), Qt::AltModifier);
    wheel(at, 120, Qt::AltModifier);
    EXPECT_EQ(viewport.types,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove,
                                         QEvent::MouseButtonRelease, QEvent::Wheel}));
    EXPECT_FALSE(stored("length"));
    EXPECT_TRUE(view.state().selection.empty());

    view.setViewport(nullptr); // dropped, without a crash
    press(at, Qt::AltModifier);
    release(at, Qt::AltModifier);
    // The recorder still has just its four earlier types: once the viewport is taken away, Alt
    // gestures no longer reach it.
    EXPECT_EQ(viewport.types.size(), 4u);
}

TEST_F(GraphInteractionTest, TheKeyTable) {
    // A, also with Ctrl: frames all.
    const QPointF framed = view.state().pan;
    // A notch near the corner shifts the pan away from the framed one, so an equal pan afterwards
    // shows that the key framed the graph again.
    wheel(QPointF(10, 10), 120);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.state().pan, framed);

    // V views up to the current node; Shift+V does nothing.
    view.selectNode("length");
    QTest::keyClick(&view, Qt::Key_V, Qt::ShiftModifier);
    EXPECT_EQ(view.state().viewNode, "");
    QTest::keyClick(&view, Qt::Key_V);
    EXPECT_EQ(view.state().viewNode, "length");

    // B gives every selected node the opposite of the current node's bypass.
    view.setNodeBypass("scalp", true);
    log.clear();
    // length comes last and is the current node. It is not bypassed, so the three get true: scalp,
    // which had it already, is not switched back, yet still counts as an edit.
    view.setSelection({"scalp", "field", "length"});
    QTest::keyClick(&view, Qt::Key_B);
    for (const char* name : {"scalp", "field", "length"})
        EXPECT_TRUE(item(name).bypass) << name;
    EXPECT_EQ(log, (Log{"edited", "edited", "edited"}));

    // Escape closes the popup first, then asks to hide the editor.
    log.clear();
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_TRUE(view.isAddNodeOpen());
    // This Escape is used up by the popup, so hide must not be in the log until the next one.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isAddNodeOpen());
    EXPECT_TRUE(log.empty());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(log, Log{"hide"});

    // F2 renames the current node.
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_TRUE(view.isPromptOpen());
    // A press outside the prompt closes it.
    press(emptySpace());
    release(emptySpace());
    EXPECT_FALSE(view.isPromptOpen());
}

TEST_F(GraphInteractionTest, CtrlKeysRunTheNodeCommands) {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    view.setSelection({"scatter", "length"});
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // The text put there first shows that the copy really replaced the clipboard, with Shift
        // held as well as without.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        log.clear();
        QTest::keyClick(&view, Qt::Key_C, modifiers);
        EXPECT_EQ(log, Log{"message Copied 2 nodes"});
        EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }
    const std::size_t before = view.state().nodes.size();
    // Two nodes were copied, so the paste adds two. Ctrl+D then adds two more, which means that
    // two nodes are selected after the paste as well.
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view.state().nodes.size(), before + 2);
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(view.state().nodes.size(), before + 4);

    view.selectNode("field");
    log.clear();
    // Grouping makes the new Compound current, which is how the test learns its name. Ungrouping
    // dissolves it and selects the node that was inside.
    QTest::keyClick(&view, Qt::Key_G, Qt::ControlModifier);
    const std::string compound = view.state().currentNode;
    EXPECT_EQ(item(compound).type, "Compound");
    QTest::keyClick(&view, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.state().nodeIndex(compound), -1);
    EXPECT_EQ(view.state().selection, Names{"field"});

    // The selected node here is field, not length, so the layout key clears a stored position
    // outside the selection.
    document->setNodePosition("length", 5000, 5000);
    QTest::keyClick(&view, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(stored("length"));

    // Delete without anything selected is not the view's key.
    view.selectNode(std::string());
    // Built by hand because keyClick gives no access to the event, whose accepted flag tells
    // whether the view took the key. Qt passes a key press that is not accepted on to the parent
    // widget.
    QKeyEvent unused(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &unused);
    EXPECT_FALSE(unused.isAccepted());
}

TEST_F(GraphInteractionTest, DoubleClicksOpenWhatTheItemOffers) {
    doubleClick(bodyOf("length"));
    EXPECT_FALSE(view.isPromptOpen());
    // The header opens the rename prompt, filled with the present name, while the body of the same
    // node opened nothing.
    doubleClick(headerOf("length"));
    EXPECT_TRUE(view.isPromptOpen());
    EXPECT_EQ(view.findChild<QLineEdit*>(QStringLiteral("promptEdit"))->text(),
              QStringLiteral("length"));

    doubleClick(view.backdropTitleRect(0).center());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("promptLabel"))->text(),
              QStringLiteral("Backdrop title"));

    doubleClick(bodyOf("script"));
    EXPECT_TRUE(view.isScriptEditorOpen());
    EXPECT_EQ(view.state().selection, Names{"script"});

    doubleClick(bodyOf("group"));
    EXPECT_EQ(view.state().nodeIndex("group"), -1);
    EXPECT_FALSE(stored("length"));
}

TEST_F(GraphInteractionTest, ADoubleClickOnAnotherScriptNodeKeepsAPendingEdit) {
    std::string other;
    ASSERT_EQ(document->addScriptNode(900, 0, &other), "");
    // The node was added to the document directly. Until the reload the view has no item for it,
    // and bodyOf(other) would throw.
    view.reload();
    view.openScriptEditor("script");
    // The text is typed but not yet committed. The double click must write it to script before the
    // editor is filled from the other node, or it would be lost or land in the wrong one.
    view.setScriptFieldText("label", QStringLiteral("Typed Before The Click"));
    doubleClick(bodyOf(other));
    EXPECT_EQ(document->param("script", "definition")["label"], "Typed Before The Click");
    EXPECT_EQ(view.scriptFieldText("label").toStdString(),
              document->param(other, "definition")["label"].get<std::string>());
}

TEST_F(GraphInteractionTest, ScrollClearKeepsAGraphSeenWholeBesideThePanel) {
    // The framed graph lies whole in the free area (60 to 740); a panel opens over its right.
    view.selectNode("length");
    const QRect panel(int(view.nodeViewRect("length").center().x()), 0, 300, 600);
    view.scrollClear(panel);
    // Each node is checked, not just the current one. With a panel that starts at x = 500, for
    // instance, the graph has to fit between 60 and 476.
    for (const NodeItem& node : view.state().nodes) {
        const QRectF shown = view.nodeViewRect(node.name);
        EXPECT_LE(shown.right(), panel.left() - 24.0) << node.name << " under the panel";
        EXPECT_GE(shown.left(), 60.0) << node.name << " slid out of the free area";
    }
}

TEST_F(GraphInteractionTest, ScrollClearSlidesTheCurrentNodeOfAViewCloserIn) {
    // At zoom 1 on the node the graph reaches past both edges of the view.
    view.selectNode("length");
    view.frameSelected();
    const QRectF node = view.nodeViewRect("length");
    ASSERT_LT(view.nodeViewRect("scalp").left(), 60.0);
    // The panel starts at the node's centre and so covers its right half. Were that centre at x =
    // 400, the right edge at 480 would have to come to 376, a slide of 104 pixels at an unchanged
    // zoom.
    const QRect panel(int(node.center().x()), 0, 300, 600);
    view.scrollClear(panel);
    EXPECT_DOUBLE_EQ(view.state().zoom, 1.0);
    EXPECT_DOUBLE_EQ(view.nodeViewRect("length").right(), panel.left() - 24.0);

    // A panel that leaves the node no room on its left: the node stays.
    const QRectF left = view.nodeViewRect("length");
    // The gap of 24 before this panel ends at x = 26, far too little for a node 160 wide.
    view.scrollClear(QRect(50, 0, 700, 600));
    EXPECT_EQ(view.nodeViewRect("length"), left);
    // A panel the node does not meet: nothing.
    view.scrollClear(QRect(int(left.right()) + 50, 0, 100, 600));
    EXPECT_EQ(view.nodeViewRect("length"), left);
}

TEST_F(GraphInteractionTest, AReloadMidGestureEndsItWithoutACommit) {
    // A node drag: the document loses a node before the dragged one, so its index moves.
    const QPointF length = bodyOf("length");
    press(length);
    move(length + QPointF(30, 30));
    ASSERT_EQ(document->removeNodes({"scalp"}), "");
    view.reload();
    EXPECT_EQ(view.state().dragMode, DragMode::None);
    // Moves and a release still arrive after the reload, as the button was never let go. They must
    // not take the gesture up again.
    move(length + QPointF(60, 60));
    release(length + QPointF(60, 60));
    for (const NodeItem& node : view.state().nodes)
        EXPECT_FALSE(stored(node.name)) << node.name;

    // A wire drag: the undo brings the node back and the wire must not be dropped.
    const std::size_t wires = document->connections().size();
    const QPointF input = inputOf("output", inputNamed("output", "strands"));
    press(input);
    move(emptySpace());
    ASSERT_EQ(document->undo(), "");
    view.reload();
    EXPECT_EQ(view.state().wireFromNode, -1);
    EXPECT_EQ(view.state().wireMessage, QString());
    move(emptySpace() + QPointF(5, 5));
    release(emptySpace() + QPointF(5, 5));
    // The undo has brought back the connections of scalp, and the release on empty space did not
    // remove the one whose wire was being held.
    EXPECT_GT(document->connections().size(), wires);
    EXPECT_TRUE(connected("length", "output", "strands"));

    // A backdrop drag: the backdrop is gone by the release.
    const QPointF title = view.backdropTitleRect(0).center();
    press(title);
    move(title + QPointF(40, 0));
    ASSERT_EQ(document->removeBackdrop(0), "");
    view.reload();
    EXPECT_EQ(view.state().dragBackdrop, -1);
    EXPECT_TRUE(view.state().backdropNodes.empty());
    move(title + QPointF(80, 0));
    release(title + QPointF(80, 0));
    EXPECT_EQ(view.backdropCount(), 0);
    EXPECT_FALSE(stored("guides"));
    // The test edited the document directly and none of the three gestures committed, so the view
    // had no edit to announce.
    EXPECT_EQ(log, Log{});
}

} // namespace
} // namespace velloran::app
