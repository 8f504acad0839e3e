/*
 * Checks that painting the graph with kept pictures shows what painting it from nothing shows. The
 * helpers paint a state into an image with or without a GraphPaintCache and count the pixels that
 * differ. A typical check paints once, so that the cache notes which node pictures it lacks, has
 * those drawn, then paints again and compares. Further tests cover which pictures and wire areas
 * are drawn again, and a fixture with a real window repeats the comparison after mouse and wheel
 * gestures.
 */
#include "graphFixtures.h"

#include "app/graph/GraphPaintCache.h"
#include "app/graph/graphFraming.h"
#include "app/graph/graphPainting.h"
#include "app/ui/themeChoice.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

// The dark stand-in for the viewport that the view floats over.
const QColor ground(52, 56, 64);

// The sample's graph as the view lays it out, framed in a view of `size`.
GraphViewState sampleState(const GroomDocument& document, const QSize& size) {
    // The items come first, since the fit is computed from their bounds; zoom and pan then follow
    // from the fit.
    GraphViewState state;
    rebuildGraphItems(state, &document);
    const GraphFit fit = fitInView(graphBounds(state), freeViewArea(size, state.viewMargins), true);
    state.zoom = fit.zoom;
    state.pan = fit.pan;
    return state;
}

// The graph painted over the ground, keeping what `kept` keeps (none: nothing kept).
QImage painted(const GraphViewState& state, const QSize& size, GraphPaintCache* kept,
               double ratio = 1) {
    // The image has size times ratio pixels while the painter keeps view coordinates: 700 x 500 at
    // ratio 2 is an image of 1400 x 1000.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    QPainter painter(&image);
    paintGraph(painter, state, size, kept);
    return image;
}

// How many pixels differ by more than `tolerance` in a channel, from `margin` pixels right of the
// left edge and under the top one on; all for images of another size.
int pixelsApart(const QImage& a, const QImage& b, int tolerance = 0, int margin = 0) {
    // One more than the pixel count, so a wrong size cannot pass for a match even when the first
    // image is empty.
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    const auto apart = [&](int p, int q) { return std::abs(p - q) > tolerance; };
    int count = 0;
    for (int y = margin; y < a.height(); ++y)
        for (int x = margin; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A pixel adds 1 however many of its channels differ.
            count += apart(qRed(p), qRed(q)) || apart(qGreen(p), qGreen(q)) ||
                     apart(qBlue(p), qBlue(q)) || apart(qAlpha(p), qAlpha(q));
        }
    return count;
}

// A node drawn from its picture and one drawn straight differ by the rounding of one blend, and
// in text that starts left of or above the painted area, whose glyphs Qt places a pixel off at
// negative device coordinates (and not in the picture, where they lie at positive ones).
constexpr int blendRounding = 2;
// Used as the margin of pixelsApart: in an image of 1000 x 640 the comparison then covers x from
// 24 to 999 and y from 24 to 639.
constexpr int edgeText = 24;

// Lets the cache draw every picture its last paint asked for, as the idle view does.
void pictureAll(GraphPaintCache& kept, const GraphViewState& state) {
    // An hour is far more than the drawing takes, so the time limit is not what ends the call.
    EXPECT_FALSE(pictureNodes(kept, state, std::chrono::hours(1)));
}

// The second paint into a new cache, after its pictures were drawn.
QImage paintedFromPictures(const GraphViewState& state, const QSize& size, double ratio = 1) {
    // The cache starts empty, so the first paint serves to tell it which pictures are wanted; its
    // image is dropped.
    GraphPaintCache kept;
    painted(state, size, &kept, ratio);
    pictureAll(kept, state);
    return painted(state, size, &kept, ratio);
}

// Throws on an unknown name, so the test fails with that name. A plain -1 cast to std::size_t
// would index far outside the node list.
int indexOf(const GraphViewState& state, const std::string& name) {
    const int index = state.nodeIndex(name);
    if (index < 0)
        throw std::runtime_error("no node " + name);
    return index;
}

// Moves the node and the curves of its wires, as a drag does.
void moveNode(GraphViewState& state, const std::string& name, const QPointF& step) {
    // A wire item stores its curve, which does not follow the node by itself, so the position
    // changes first and the curves at either end are computed from it.
    const int index = indexOf(state, name);
    state.nodes[std::size_t(index)].pos += step;
    for (WireItem& wire : state.wires)
        if (wire.fromNode == index || wire.toNode == index)
            wire.path = wirePath(state.nodes, wire);
}

// One step of the long test below: apply alters the state or the view size in place, and what
// names the step in a failure.
struct Change {
    const char* what;
    std::function<void(GraphViewState&, QSize&)> apply;
};

class GraphPaintCacheTest : public ::testing::Test {
protected:
    // The theme is shared by the whole program and one step below switches it, so it is put back
    // for the tests that follow.
    void TearDown() override { theme::setTheme(QStringLiteral("playful")); }

    // The test framework builds a new fixture for each test, so edits to this document do not
    // reach the next one.
    std::unique_ptr<GroomDocument> document = graphtest::sampleDocument();
};

TEST_F(GraphPaintCacheTest, AfterEachChangeAKeptPaintShowsWhatAFreshPaintShows) {
    QSize size(1000, 640);
    GraphViewState state = sampleState(*document, size);
    // The steps below address nodes by name and wires by index, so a sample of another size should
    // stop the test here.
    ASSERT_EQ(state.nodes.size(), 14u);
    // The steps build on each other: the state is not reset between them, and "the wire let go"
    // undoes what "a wire picked up" set. Their order is therefore part of the test.
    const std::vector<Change> changes = {
        {"nothing", [](GraphViewState&, QSize&) {}},
        {"a current node",
         [](GraphViewState& s, QSize&) {
             s.currentNode = "clump";
             s.selection = {"clump"};
         }},
        {"more nodes selected",
         [](GraphViewState& s, QSize&) {
             s.selection = {"curl", "clump"};
         }},
        {"evaluation times",
         [](GraphViewState& s, QSize&) {
             // Gives the nodes different times, from 0 for the first to 9.1 for the last of the
             // 14.
             for (std::size_t i = 0; i < s.nodes.size(); ++i)
                 s.nodeStats[s.nodes[i].name] = 0.7 * double(i);
         }},
        {"other times", [](GraphViewState& s, QSize&) { s.nodeStats["curl"] = 42; }},
        {"a note and a message",
         [](GraphViewState& s, QSize&) {
             s.nodeNotes["curl"] = "reads no map";
             s.nodeMessages["curl"] = "broken";
             s.nodeMessages["scatter"] = "broken";
         }},
        {"a bypassed node",
         [](GraphViewState& s, QSize&) {
             s.nodes[std::size_t(indexOf(s, "noise"))].bypass = true;
         }},
        {"viewport-only evaluation",
         [](GraphViewState& s, QSize&) {
             s.nodes[std::size_t(indexOf(s, "cards"))].evaluation = "viewportOnly";
         }},
        {"the viewed node", [](GraphViewState& s, QSize&) { s.viewNode = "length"; }},
        {"a node moved",
         [](GraphViewState& s, QSize&) {
             moveNode(s, "clump", {23, 7});
         }},
        {"a node moved by a fraction of a pixel",
         [](GraphViewState& s, QSize&) {
             // Positions are in scene units, so the step is divided by the zoom to come out as 0.3
             // and 0.6 of a view pixel.
             moveNode(s, "curl", {0.3 / s.zoom, 0.6 / s.zoom});
         }},
        {"a pan by whole pixels", [](GraphViewState& s, QSize&) { s.pan += QPointF(37, -12); }},
        {"a pan up and left", [](GraphViewState& s, QSize&) { s.pan += QPointF(-15, -9); }},
        {"a pan down and right", [](GraphViewState& s, QSize&) { s.pan += QPointF(8, 21); }},
        {"a pan by a fraction of a pixel",
         [](GraphViewState& s, QSize&) { s.pan += QPointF(0.5, 0.25); }},
        {"a zoom",
         [](GraphViewState& s, QSize&) {
             s.zoom *= 1.4;
             s.pan -= QPointF(40, 20);
         }},
        {"a pan that brings wires in from beyond the edge",
         [](GraphViewState& s, QSize&) { s.pan += QPointF(-260, 45); }},
        {"a selected wire", [](GraphViewState& s, QSize&) { s.selectedWire = 3; }},
        {"a wire picked up from its input",
         [](GraphViewState& s, QSize&) {
             // The drag starts from the wire's output end, while the detached fields name the
             // input it was taken from.
             const WireItem& wire = s.wires[5];
             s.dragMode = DragMode::Wire;
             s.wireFromNode = wire.fromNode;
             s.wireFromOutput = wire.output;
             s.wireDetachedNode = wire.toNode;
             s.wireDetachedInput = wire.input;
             s.wireEnd = QPointF(300, 500);
             s.wireMessage = QStringLiteral("Outputs don't connect to outputs");
         }},
        {"the wire let go",
         [](GraphViewState& s, QSize&) {
             s.dragMode = DragMode::None;
             s.wireDetachedNode = -1;
             s.wireDetachedInput = -1;
             s.wireMessage.clear();
         }},
        {"a rubber band",
         [](GraphViewState& s, QSize&) {
             s.dragMode = DragMode::Band;
             s.band = QRectF(100, 100, 240, 160);
         }},
        {"a backdrop",
         [](GraphViewState& s, QSize&) {
             s.dragMode = DragMode::None;
             s.backdrops.push_back(
                 {QStringLiteral("Roots"), QRectF(-30, -40, 500, 300), QColor(90, 160, 140)});
         }},
        {"the graph rebuilt after an edit",
         [this](GraphViewState& s, QSize&) {
             // An ASSERT inside a lambda returns from the lambda alone. The document is changed
             // first, then the items are rebuilt from it, as wires and nodes in the state are
             // copies.
             ASSERT_EQ(document->disconnectInput("curl", "strands"), "");
             rebuildGraphItems(s, document.get());
         }},
        {"another theme",
         [](GraphViewState&, QSize&) { ASSERT_TRUE(theme::setTheme(QStringLiteral("charcoal"))); }},
        {"a resized view", [](GraphViewState&, QSize& z) { z = QSize(900, 700); }},
    };
    // One cache lives through all the steps, so a picture left over from an earlier step would
    // show up as a difference in a later one.
    GraphPaintCache kept;
    for (const Change& change : changes) {
        change.apply(state, size);
        // Nodes whose pictures no longer show them are drawn straight, the others laid.
        const QImage first = painted(state, size, &kept);
        // This paint may mix kept pictures with nodes drawn straight, and is held against one
        // without a cache, hence the tolerance and the margin.
        EXPECT_EQ(pixelsApart(first, painted(state, size, nullptr), blendRounding, edgeText), 0)
            << change.what;
        pictureAll(kept, state);
        const QImage laid = painted(state, size, &kept);
        // Here both images are laid from pictures, one from the long-lived cache and one from a
        // new cache, so no difference at all is allowed.
        EXPECT_EQ(pixelsApart(laid, paintedFromPictures(state, size)), 0) << change.what;
    }
}

TEST_F(GraphPaintCacheTest, AtTwiceThePixelRatioAKeptPaintShowsWhatAFreshPaintShows) {
    const QSize size(700, 500);
    GraphViewState state = sampleState(*document, size);
    GraphPaintCache kept;
    // The pans add up to (0, 0), (3, -2) and (3.25, -2). At ratio 2 the last step of 0.25 is half
    // a device pixel, so the graph no longer falls on the same pixel grid.
    for (const QPointF& pan : {QPointF(0, 0), QPointF(3, -2), QPointF(0.25, 0)}) {
        state.pan += pan;
        // Switches the current node between curl and scatter, so each round changes the selection
        // look as well as the pan.
        state.currentNode = state.currentNode == "curl" ? "scatter" : "curl";
        const QImage first = painted(state, size, &kept, 2);
        // No margin is passed, so the whole image counts, edges included.
        EXPECT_EQ(pixelsApart(first, painted(state, size, nullptr, 2), blendRounding), 0)
            << pan.x();
        pictureAll(kept, state);
        const QImage laid = painted(state, size, &kept, 2);
        EXPECT_EQ(pixelsApart(laid, paintedFromPictures(state, size, 2)), 0) << pan.x();
    }
}

TEST_F(GraphPaintCacheTest, APaintOfTheChangedAreaAloneLeavesTheFreshPicture) {
    const QSize size(1000, 640);
    GraphViewState state = sampleState(*document, size);
    GraphPaintCache kept;
    painted(state, size, &kept);
    pictureAll(kept, state);
    QImage image = painted(state, size, &kept);
    // The area a drag of clump repaints: the node and its wires before and after, 40 around.
    const auto touched = [&] {
        const int clump = indexOf(state, "clump");
        QRectF area = state.nodes[std::size_t(clump)].rect();
        // The box of a curve's control points encloses the curve, so it is a cheap bound that may
        // be larger than needed but not smaller.
        for (const WireItem& wire : state.wires)
            if (wire.fromNode == clump || wire.toNode == clump)
                area |= wire.path.controlPointRect();
        area.adjust(-40, -40, 40, 40);
        // The 40 is added in scene units and scales with the zoom; toAlignedRect then rounds
        // outwards to whole pixels, so no partly covered pixel is left out.
        return QRectF(state.toView(area.topLeft()), state.toView(area.bottomRight()))
            .toAlignedRect();
    };
    // Has to be taken before the move: touched() reads the state as it is at the call, and the old
    // place must be repainted too, or the node would be seen twice.
    const QRect before = touched();
    moveNode(state, "clump", {-31, 44});
    const QRect dirty = before | touched();
    {
        // As Qt repaints a rectangle of a view that is not opaque: the ground first.
        QPainter painter(&image);
        // The clip leaves everything outside the rectangle as the earlier paint drew it. Comparing
        // the whole image afterwards thus also shows whether the rectangle was large enough.
        painter.setClipRect(dirty);
        painter.fillRect(dirty, ground);
        paintGraph(painter, state, size, &kept, dirty);
    }
    EXPECT_EQ(pixelsApart(image, paintedFromPictures(state, size), blendRounding), 0);
    // What the dirty paint left stale outside its rectangle is drawn by the next whole paint.
    state.pan += QPointF(5, 0);
    // There is no paint between the pan and this call, so it works from what the dirty paint asked
    // for.
    pictureAll(kept, state);
    EXPECT_EQ(pixelsApart(painted(state, size, &kept), paintedFromPictures(state, size)), 0);
}

TEST_F(GraphPaintCacheTest, APaintAsksForThePicturesOfNodesWhoseLookOrZoomChanged) {
    const QSize size(1000, 640);
    GraphViewState state = sampleState(*document, size);
    GraphPaintCache kept;
    // Paints, notes which pictures that paint asked for, then has them drawn, so the next call
    // reports what changed since this one. The names are sorted to make the comparison independent
    // of paint order.
    const auto wanted = [&] {
        painted(state, size, &kept);
        std::vector<std::string> names = kept.wanted.nodes;
        std::sort(names.begin(), names.end());
        pictureAll(kept, state);
        return names;
    };
    // With an empty cache, a picture is wanted for every node.
    EXPECT_EQ(wanted().size(), state.nodes.size());
    // A QImage gets another cache key when its contents change, so an equal key later shows that
    // the picture was not drawn again.
    const qint64 clump = kept.picture("clump").image.cacheKey();
    // Moves by whole device pixels, the selection and new times keep every picture.
    state.pan += QPointF(12, -30);
    state.selection = {"clump"};
    state.currentNode = "clump";
    // Divided by the zoom, the move is 4 and 9 whole view pixels, which a kept picture can follow
    // by being laid elsewhere.
    moveNode(state, "clump", QPointF(4, 9) / state.zoom);
    state.nodeStats["curl"] = 12;
    EXPECT_EQ(wanted(), std::vector<std::string>());
    EXPECT_EQ(kept.picture("clump").image.cacheKey(), clump);
    state.nodeNotes["curl"] = "reads no map";
    moveNode(state, "scatter", {0.5, 0});
    // curl is asked for because its note changes its look, scatter because it moved by 0.5 scene
    // units, off the pixel grid its picture was made for.
    EXPECT_EQ(wanted(), (std::vector<std::string>{"curl", "scatter"}));
    state.zoom *= 1.15;
    EXPECT_EQ(wanted().size(), state.nodes.size());
    // A zoom before the idle thread drew them leaves the next paint to ask again.
    state.nodeMessages["noise"] = "broken";
    painted(state, size, &kept);
    // The request was made at the larger zoom and is now worked on at the smaller one. The last
    // check expects all nodes to be asked for again, since the pictures drawn so far belong to the
    // larger zoom.
    state.zoom /= 1.15;
    EXPECT_FALSE(pictureNodes(kept, state, std::chrono::hours(1)));
    EXPECT_EQ(wanted().size(), state.nodes.size());
}

TEST(wireLayer, DrawsAgainOnlyWhatAPanUncoveredOrAChangedWireCovers) {
    // Three nodes in a row with two wires, a to b and b to c. Moving c later therefore changes the
    // second wire and leaves the first as it was.
    const GraphViewState state =
        graphtest::stateOf({graphtest::nodeItem("a", {0, 0}, {}, {"Strands"}),
                            graphtest::nodeItem("b", {300, 0}, {"Strands"}, {"Strands"}),
                            graphtest::nodeItem("c", {600, 200}, {"Strands"}, {})},
                           {{0, 0, 1, 0}, {1, 0, 2, 0}});
    // The wires share one colour and flag, so their paths are what can differ between two calls.
    const auto looks = [&](const GraphViewState& s) {
        std::vector<WireLook> wires;
        for (const WireItem& wire : s.wires)
            wires.push_back({wire.path, qRgb(200, 180, 40), true});
        return wires;
    };
    PaintFrame frame{QSize(800, 400), 1, 1, QPointF(20, 30)};
    const QRect whole(0, 0, 800, 400);
    WireLayer layer;
    // refresh returns the region it drew again: everything the first time, nothing when neither
    // frame nor wires have changed.
    EXPECT_EQ(layer.refresh(frame, looks(state), whole), QRegion(whole));
    EXPECT_TRUE(layer.refresh(frame, looks(state), whole).isEmpty());

    frame.pan += QPointF(-6, 4);
    // The old picture moves 6 left and 4 down, which uncovers a strip 6 wide at the right edge and
    // one 4 high at the top.
    EXPECT_EQ(layer.refresh(frame, looks(state), whole),
              QRegion(whole).subtracted(whole.translated(-6, 4)));

    GraphViewState moved = state;
    moved.nodes[2].pos += QPointF(0, 50);
    moved.wires[1].path = wirePath(moved.nodes, moved.wires[1]);
    // The wire's old reach counts as well as its new one, since its former pixels must be wiped.
    const QRegion changed = QRegion(WireLayer::reachOf(frame, state.wires[1].path)) |
                            WireLayer::reachOf(frame, moved.wires[1].path);
    // Only the changed wire's pixels, and only within the reach; the rest waits.
    const QRect reach(0, 0, 800, 200);
    EXPECT_EQ(layer.refresh(frame, looks(moved), reach), changed & reach);
    // The reach above covered rows 0 to 199, so the part of the change from row 200 down is still
    // owed and comes with this call.
    EXPECT_EQ(layer.refresh(frame, looks(moved), whole),
              changed & QRegion(whole).subtracted(reach));

    frame.zoom = 1.15;
    // Moving the old picture does not help when the scale changes, so the whole area is drawn
    // again.
    EXPECT_EQ(layer.refresh(frame, looks(moved), whole), QRegion(whole));
}

// The sample's graph in a shown 1000 x 640 view over a dark stand-in for the viewport, as the
// window floats it; each gesture's repaints go into the window's backing store.
class GraphViewRepaintTest : public GraphPaintCacheTest {
protected:
    class Ground : public QWidget {
    protected:
        // The view is not opaque, so what its parent paints shows through; this fill matches the
        // one painted() starts from.
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ground); }
    };

    GraphViewRepaintTest() {
        host.resize(1000, 640);
        view.setParent(&host);
        view.setGeometry(host.rect());
        view.setDocument(document.get());
        host.show();
        view.frameAll();
        // Lets the first paint happen before a test body runs, so the gestures start from a window
        // that is already filled.
        QCoreApplication::processEvents();
    }
    // The view is a member and not a heap object, so it must not be left for its parent to delete.
    ~GraphViewRepaintTest() override { view.setParent(nullptr); }

    // Sends one event at a point in view coordinates, then runs the event loop so the repaint it
    // caused reaches the window before anything is compared.
    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button,
               Qt::MouseButtons held) {
        QMouseEvent event(type, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        QCoreApplication::processEvents();
    }
    // The first point is the press, the following ones are moves and the last is also the release,
    // so path must not be empty. The window is checked after each move, which catches traces that
    // the release would paint over.
    void drag(const std::vector<QPointF>& path, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, path.front(), button, button);
        for (std::size_t i = 1; i < path.size(); ++i) {
            mouse(QEvent::MouseMove, path[i], Qt::NoButton, button);
            expectShownAsFresh("mid-drag");
        }
        mouse(QEvent::MouseButtonRelease, path.back(), button, Qt::NoButton);
    }
    QPointF viewPoint(const QPointF& scene) const { return view.state().toView(scene); }
    // The reference points into the view's own node list, so take positions from it before a
    // gesture that may rebuild the list.
    const NodeItem& node(const char* name) const {
        return view.state().nodes[std::size_t(indexOf(view.state(), name))];
    }
    // What the window shows equals the view's state painted with nothing kept over the ground.
    void expectShownAsFresh(const char* after) {
        // Converted to the format painted() uses. That image is made at ratio 1, so the screen
        // must have ratio 1 too for the sizes to agree.
        const QImage shown = host.screen()
                                 ->grabWindow(host.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(pixelsApart(shown, painted(view.state(), view.size(), nullptr), blendRounding), 0)
            << after;
    }

    Ground host;
    NodeGraphView view;
};

TEST_F(GraphViewRepaintTest, EachGestureLeavesTheWindowShowingAFreshPaint) {
    expectShownAsFresh("the first paint");
    const NodeItem& clump = node("clump");
    const QPointF body = viewPoint(clump.pos + QPointF(80, 50));
    // The last step is a single pixel, so a small repaint follows a larger one.
    drag({body, body + QPointF(7, 3), body + QPointF(30, 40), body + QPointF(30, 41)});
    expectShownAsFresh("a node dragged");

    const QPointF out = viewPoint(outputPortPos(node("interpolate"), 0));
    const QPointF input = viewPoint(inputPortPos(node("cards"), 0));
    // The path rests on the input of cards, goes on past it and is released 100 left of and above
    // the output it began at.
    drag({out, out + QPointF(40, 90), input, input + QPointF(200, 10), QPointF(-100, -100) + out});
    expectShownAsFresh("a wire dragged over an input and let go");

    const QPointF pickedUp = viewPoint(inputPortPos(node("curl"), 0));
    // The release is at the same point as the press, on the input the wire was taken from.
    drag({pickedUp, pickedUp + QPointF(-20, 60), pickedUp});
    expectShownAsFresh("a wire picked up and put back");

    drag({QPointF(500, 320), QPointF(530, 300), QPointF(560, 290)}, Qt::MiddleButton);
    expectShownAsFresh("a pan");

    // An angle delta of 120 is one notch of a common mouse wheel; the pixel delta is left empty,
    // as such a wheel reports none.
    QWheelEvent notch(QPointF(400, 300), view.mapToGlobal(QPointF(400, 300)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &notch);
    QCoreApplication::processEvents();
    expectShownAsFresh("a zoom");

    view.selectNode("noise");
    view.setNodeStats({{"noise", 4.5}, {"curl", 12.0}});
    view.setNodeMessages({{"width", "broken"}});
    // The three calls share one run of the event loop, so their repaints may be merged and are
    // checked together.
    QCoreApplication::processEvents();
    expectShownAsFresh("a selection, times and a message");
}

} // namespace
} // namespace velloran::app
