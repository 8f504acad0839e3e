// The node graph editor on generated grooms (500 nodes and 750 wires, and their first 200 nodes)
// and the sample's graph, offscreen, one thread (the user-interface thread's work), each case
// beside its peer or floor in the same row, timed in turns as the machine is shared. BM_Reload
// rebuilds the items with every node unplaced (laid out afresh) and with every node placed,
// beside the document queries it reads (nodes, descriptions, positions, connections). BM_Paint
// paints the framed graph of 500 nodes, every node on screen, into a 1920 x 1080 image beside
// QGraphicsScene::render of a scene holding the same shapes as Qt's own items (rounded bodies,
// headers and cubic wires as path items, names, port labels and captions as simple text items,
// ports and bypass toggles as ellipses), the usual base of node editors. The paint keeps what the
// view keeps from one repaint to the next (texts, node pictures, the wire layer); first_paint_ms is
// a paint that keeps nothing, as a zoom's. BM_ConnectionProblem closes a loop on a 1000-node chain
// (the walk visits every node) beside one pass over its wires. BM_MatchingNodeTypes searches the
// whole catalogue for "cl", "clump size" and "frizz tip width" beside reading every catalogue
// entry, with the entries' texts kept from an earlier keystroke as the popup keeps them
// (first_search_us reads every entry afresh). BM_ViewPaint repaints a shown view of the sample's
// graph, of 200 and of 500 nodes after each of the changes a user makes (see there). BM_DragMove is
// one move event of a drag carrying 10 selected nodes (their positions, the curves of the wires
// they touch, one paint); BM_WireHover one move of a dragged wire over an input (the port under it,
// the connection check, the message, one paint) in the same three graphs. Beside each, the naive
// route of a reload and a paint per move. Goals, so that a 500-node graph keeps 60 Hz: a paint
// within 16 ms and no slower than the scene; a reload within 5 ms; a connection check within 50 µs;
// a search within 1 ms; a drag or hover move within 16 ms and at least twice as fast as the naive
// route. The view's repaints of the sample's graph and of 200 nodes within 16 ms.
#include "app/document/GroomDocument.h"
#include "app/graph/GraphPaintCache.h"
#include "app/graph/NodeGraphView.h"
#include "app/graph/connectionRules.h"
#include "app/graph/graphGeometry.h"
#include "app/graph/graphPainting.h"
#include "app/graph/nodeSearch.h"
#include "app/samples/sampleGraph.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "mesh/ScalpMesh.h"

#include <QCoreApplication>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace velloran::app {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double millisecondsOf(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// 20 columns of 25 nodes, 170 x 74 apart, so that framed without margins every node is on a
// 1920 x 1080 screen at the smallest zoom. Columns 0 and 1 hold Scalp nodes, 2 and 3 Scatter
// nodes fed by them; from column 4, 300 Blend nodes (two inputs) and 100 Length nodes (one), each
// fed strands from two or three columns back, which makes 750 forward wires. Its first 8 columns
// are a graph of 200 nodes and 225 wires.
constexpr int graphColumns = 20;
constexpr int graphRows = 25;

std::string nodeName(int column, int row) {
    return "n" + std::to_string(column) + "_" + std::to_string(row);
}

std::string generatedGraph(bool placed, int columns = graphColumns) {
    json nodes = json::array();
    json connections = json::array();
    int later = 0; // nodes from column 4 on, spread so that 300 of 400 are Blend
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < graphRows; ++row) {
            std::string type = column < 2 ? "Scalp" : column < 4 ? "Scatter" : "Length";
            if (column >= 4) {
                if ((later + 1) * 3 / 4 != later * 3 / 4)
                    type = "Blend";
                ++later;
            }
            json node = {{"name", nodeName(column, row)}, {"type", type}};
            if (placed)
                node["ui"] = {{"x", column * 170.0}, {"y", row * 74.0}};
            nodes.push_back(std::move(node));
            const auto feed = [&](int back, int shift, const char* input) {
                connections.push_back({{"from", nodeName(column - back, (row + shift) % graphRows)},
                                       {"to", nodeName(column, row)},
                                       {"input", input}});
            };
            if (type == "Scatter")
                feed(2, 0, "scalp");
            else if (type == "Length")
                feed(2, 0, "strands");
            else if (type == "Blend") {
                feed(2, 0, "a");
                feed(2 + (column - 2) % 2, 7, "b");
            }
        }
    return json{{"version", 1},
                {"nodes", std::move(nodes)},
                {"connections", std::move(connections)},
                {"output", nodeName(columns - 1, 0)}}
        .dump();
}

std::unique_ptr<GroomDocument> squareGroom(const std::string& graph) {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(scalp, "square.obj");
    const std::string refused = document->replaceGraph(graph);
    if (!refused.empty())
        throw std::runtime_error("the bench graph was refused: " + refused);
    return document;
}

std::unique_ptr<GroomDocument> generatedGroom(bool placed, int columns = graphColumns) {
    return squareGroom(generatedGraph(placed, columns));
}

// The graphs the view cases show, by benchmark argument: the sample's 13 nodes, laid out as the
// view lays them out, then 200 and 500 generated nodes.
enum class ShownGraph { sample = 0, nodes200 = 1, nodes500 = 2 };

const char* shownGraphName(ShownGraph graph) {
    switch (graph) {
    case ShownGraph::sample:
        return "sample";
    case ShownGraph::nodes200:
        return "200 nodes";
    case ShownGraph::nodes500:
        break;
    }
    return "500 nodes";
}

std::unique_ptr<GroomDocument> shownGroom(ShownGraph graph) {
    switch (graph) {
    case ShownGraph::sample:
        return squareGroom(sampleGraph(1.0));
    case ShownGraph::nodes200:
        return generatedGroom(true, 8);
    case ShownGraph::nodes500:
        break;
    }
    return generatedGroom(true);
}

// Argument 0: every node unplaced, 1: every node placed.
void BM_Reload(benchmark::State& state) {
    const bool placed = state.range(0) != 0;
    state.SetLabel(placed ? "placed" : "unplaced");
    std::unique_ptr<GroomDocument> document = generatedGroom(placed);
    NodeGraphView view;
    view.resize(1920, 1080);
    view.setDocument(document.get());
    if (view.state().nodes.size() != 500 || view.state().wires.size() != 750) {
        state.SkipWithError("the generated graph has not 500 nodes and 750 wires");
        return;
    }
    Clock::duration reload{};
    Clock::duration queries{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Another document would forget the automatic places; the same one does too.
        if (placed)
            view.reload();
        else
            view.setDocument(document.get());
        const Clock::time_point middle = Clock::now();
        std::size_t read = 0;
        float x = 0;
        float y = 0;
        for (const NodeSummary& node : document->nodes()) {
            read += document->nodeSpec(node.name) != nullptr;
            read += document->nodePosition(node.name, &x, &y);
        }
        read += document->connections().size();
        benchmark::DoNotOptimize(read);
        queries += Clock::now() - middle;
        reload += middle - start;
    }
    const double runs = double(state.iterations());
    state.counters["reload_ms"] = millisecondsOf(reload) / runs;
    state.counters["queries_ms"] = millisecondsOf(queries) / runs;
    state.counters["ratio"] = double(reload.count()) / double(queries.count());
}
BENCHMARK(BM_Reload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The scene of Qt's items that shows what paintGraph draws for the state.
void fillPeerScene(QGraphicsScene& scene, const GraphViewState& graph) {
    namespace geo = graphgeometry;
    const double r = theme::nodeCornerRadius();
    const QFont title = theme::uiFont(13, 800);
    const QFont label = theme::uiFont(11, 600);
    const QFont small = theme::uiFont(10, 600);
    for (const WireItem& wire : graph.wires) {
        const std::string& type =
            graph.nodes[std::size_t(wire.fromNode)].outputs[std::size_t(wire.output)].type;
        QColor colour = theme::portColor(type);
        colour.setAlpha(220);
        scene.addPath(wire.path, QPen(colour, 2));
    }
    for (const NodeItem& node : graph.nodes) {
        const QRectF rect = node.rect();
        QPainterPath body;
        body.addRoundedRect(rect, r, r);
        scene.addPath(body, Qt::NoPen, theme::nodeBody());
        scene.addPath(roundedTopBand(rect, r, geo::headerHeight), Qt::NoPen,
                      theme::nodeCategoryColor(node.category));
        const QColor ink = theme::readableText(theme::nodeCategoryColor(node.category));
        QGraphicsSimpleTextItem* name =
            scene.addSimpleText(QString::fromStdString(node.name), title);
        name->setBrush(ink);
        name->setPos(rect.x() + 12, rect.y() + 6);
        scene.addEllipse(bypassToggleRect(node).adjusted(3, 3, -3, -3), QPen(ink, 1.6), Qt::black);
        if (node.inputs.size() <= 1 && node.outputs.size() <= 1) {
            QGraphicsSimpleTextItem* caption =
                scene.addSimpleText(QString::fromStdString(node.type), small);
            caption->setBrush(theme::textMuted());
            caption->setPos(rect.center().x() - 15, rect.bottom() - 16);
        }
        const auto port = [&](const PortItem& item, const QPointF& at, double labelX) {
            scene.addEllipse(QRectF(at - QPointF(5, 5), QSizeF(10, 10)), Qt::NoPen,
                             theme::portColor(item.type));
            QGraphicsSimpleTextItem* text =
                scene.addSimpleText(QString::fromStdString(item.name), label);
            text->setBrush(theme::textDim());
            text->setPos(labelX, at.y() - 8);
        };
        for (std::size_t i = 0; i < node.inputs.size(); ++i) {
            const QPointF at = inputPortPos(node, int(i));
            port(node.inputs[i], at, at.x() + 10);
        }
        for (std::size_t i = 0; i < node.outputs.size(); ++i) {
            const QPointF at = outputPortPos(node, int(i));
            port(node.outputs[i], at, at.x() - 40);
        }
    }
}

void BM_Paint(benchmark::State& state) {
    std::unique_ptr<GroomDocument> document = generatedGroom(true);
    const QSize size(1920, 1080);
    NodeGraphView view;
    view.resize(size);
    view.setViewMargins(QMargins());
    view.setDocument(document.get());
    view.frameAll();
    const GraphViewState& graph = view.state();
    const QRectF screen(QPointF(0, 0), QSizeF(size));
    for (const NodeItem& node : graph.nodes)
        if (!screen.contains(view.nodeViewRect(node.name))) {
            state.SkipWithError("a node lies off screen");
            return;
        }
    QGraphicsScene scene;
    fillPeerScene(scene, graph);
    const QRectF shown(graph.toScene(screen.topLeft()), graph.toScene(screen.bottomRight()));

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // What the view keeps once it has been idle after its first paint.
    GraphPaintCache kept;
    {
        QPainter painter(&image);
        paintGraph(painter, graph, size, &kept);
    }
    pictureNodes(kept, graph, std::chrono::hours(1));
    Clock::duration ours{};
    Clock::duration peer{};
    Clock::duration first{};
    for (auto _ : state) {
        image.fill(Qt::transparent);
        const Clock::time_point start = Clock::now();
        {
            QPainter painter(&image);
            paintGraph(painter, graph, size, &kept);
        }
        const Clock::time_point middle = Clock::now();
        image.fill(Qt::transparent);
        const Clock::time_point peerStart = Clock::now();
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            scene.render(&painter, screen, shown);
        }
        const Clock::time_point firstStart = Clock::now();
        {
            QPainter painter(&image);
            paintGraph(painter, graph, size);
        }
        first += Clock::now() - firstStart;
        peer += firstStart - peerStart;
        ours += middle - start;
    }
    const double runs = double(state.iterations());
    state.counters["paint_ms"] = millisecondsOf(ours) / runs;
    state.counters["first_paint_ms"] = millisecondsOf(first) / runs;
    state.counters["scene_ms"] = millisecondsOf(peer) / runs;
    state.counters["ratio"] = double(ours.count()) / double(peer.count());
    state.counters["zoom"] = graph.zoom;
}
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond);

void BM_ConnectionProblem(benchmark::State& state) {
    constexpr int count = 1000;
    std::vector<NodeItem> nodes(count);
    std::vector<WireItem> wires;
    for (int i = 0; i < count; ++i) {
        nodes[std::size_t(i)].name = "n" + std::to_string(i);
        nodes[std::size_t(i)].inputs = {{"strands", "Strands", false}};
        nodes[std::size_t(i)].outputs = {{"out", "Strands", false}};
        if (i > 0)
            wires.push_back({i - 1, i, 0, 0, {}});
    }
    const DownstreamIndex downstream = DownstreamIndex::of(nodes.size(), wires);
    Clock::duration check{};
    Clock::duration pass{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // The last node into the first: the walk goes down the whole chain to find the loop.
        QString problem = connectionProblem(nodes, downstream, count - 1, 0, 0, 0);
        benchmark::DoNotOptimize(problem);
        const Clock::time_point middle = Clock::now();
        int64_t sum = 0;
        for (const WireItem& wire : wires)
            sum += wire.toNode;
        benchmark::DoNotOptimize(sum);
        pass += Clock::now() - middle;
        check += middle - start;
    }
    const double runs = double(state.iterations());
    state.counters["check_us"] = millisecondsOf(check) * 1000 / runs;
    state.counters["wire_pass_us"] = millisecondsOf(pass) * 1000 / runs;
    state.counters["ratio"] = double(check.count()) / double(pass.count());
}
BENCHMARK(BM_ConnectionProblem)->Unit(benchmark::kMicrosecond);

// Argument 0: "cl", 1: "clump size", 2: "frizz tip width".
void BM_MatchingNodeTypes(benchmark::State& state) {
    const char* searches[] = {"cl", "clump size", "frizz tip width"};
    const QString text = QString::fromUtf8(searches[state.range(0)]);
    state.SetLabel(searches[state.range(0)]);
    std::unique_ptr<GroomDocument> document = generatedGroom(true);
    Clock::duration search{};
    Clock::duration read{};
    std::size_t matches = 0;
    // The popup keeps the entries' texts from one keystroke to the next.
    NodeSearchCache cache;
    matchingNodeTypes(*document, QString(), &cache);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        matches = matchingNodeTypes(*document, text, &cache).size();
        const Clock::time_point middle = Clock::now();
        std::size_t entries = 0;
        for (const std::string& id : document->catalog())
            entries += document->catalogEntry(id) != nullptr;
        benchmark::DoNotOptimize(entries);
        read += Clock::now() - middle;
        search += middle - start;
    }
    const double runs = double(state.iterations());
    state.counters["search_us"] = millisecondsOf(search) * 1000 / runs;
    Clock::duration fresh{};
    for (int k = 0; k < 5; ++k) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(matchingNodeTypes(*document, text).size());
        fresh += Clock::now() - start;
    }
    state.counters["first_search_us"] = millisecondsOf(fresh) * 1000 / 5;
    state.counters["read_us"] = millisecondsOf(read) * 1000 / runs;
    state.counters["ratio"] = double(search.count()) / double(read.count());
    state.counters["matches"] = double(matches);
}
BENCHMARK(BM_MatchingNodeTypes)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A mouse event of a drag with `button`, sent to the view as Qt would deliver it.
void sendDragEvent(NodeGraphView& view, QEvent::Type type, const QPointF& at,
                   Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, at, changed, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// One wheel notch at the view point, in (1) or out (-1).
void sendWheelNotch(NodeGraphView& view, const QPointF& at, int notch) {
    QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120 * notch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

// Runs the event loop until nothing is pending, as between a user's events: the view paints and
// then draws the node pictures that its paint asked for.
void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 1000); }

// A shown view of the graph at the window's margins (1440 x 900) or framed without margins on
// the whole screen (1920 x 1080, every node of 500 on it), as the window would show it.
void showFramed(NodeGraphView& view, GroomDocument* document, ShownGraph graph) {
    if (graph == ShownGraph::nodes500) {
        view.resize(1920, 1080);
        view.setViewMargins(QMargins());
    } else {
        view.resize(1440, 900);
    }
    view.setDocument(document);
    view.show();
    view.frameAll();
    settle();
}

// The least a repaint of the whole view costs: one kept picture of its size drawn into the
// backing store.
class PictureView : public QWidget {
public:
    explicit PictureView(const QSize& size) : picture_(size, QImage::Format_ARGB32_Premultiplied) {
        picture_.fill(QColor(40, 44, 52, 110));
        setAttribute(Qt::WA_NoSystemBackground);
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

private:
    QImage picture_;
};

// Argument: the ShownGraph. Each case is one change and the whole repaint Qt makes for it
// (QWidget::repaint into the offscreen window's backing store): nothing changed (an expose, a
// panel sliding over the view), another current node, a pan of 3 pixels, a wheel notch (four in,
// four out, so that every notch shows a zoom the notch before did not), new evaluation times on
// every node. Between the cases the event loop runs as between a user's events; idle_ms is what
// the view does then in all (drawing the node pictures its paints asked for, after the zoom).
// Beside them the floor: a repaint that draws one kept picture of the view's size.
void BM_ViewPaint(benchmark::State& state) {
    const ShownGraph shown = ShownGraph(state.range(0));
    state.SetLabel(shownGraphName(shown));
    std::unique_ptr<GroomDocument> document = shownGroom(shown);
    NodeGraphView view;
    showFramed(view, document.get(), shown);
    PictureView floor(view.size());
    floor.show();
    settle();
    std::vector<std::string> names;
    for (const NodeItem& node : view.state().nodes)
        names.push_back(node.name);
    const QPointF middle(view.width() / 2.0, view.height() / 2.0);

    Clock::duration unchanged{};
    Clock::duration selected{};
    Clock::duration panned{};
    Clock::duration zoomed{};
    Clock::duration timed{};
    Clock::duration least{};
    Clock::duration idle{};
    std::size_t step = 0;
    const auto repaint = [&](Clock::duration& total, const auto& change) {
        const Clock::time_point start = Clock::now();
        change();
        view.repaint();
        const Clock::time_point painted = Clock::now();
        settle();
        idle += Clock::now() - painted;
        total += painted - start;
    };
    for (auto _ : state) {
        repaint(unchanged, [] {});
        repaint(selected, [&] { view.selectNode(names[step % names.size()]); });
        repaint(panned, [&] {
            sendDragEvent(view, QEvent::MouseButtonPress, middle, Qt::MiddleButton);
            sendDragEvent(view, QEvent::MouseMove, middle + QPointF(step % 2 ? -3 : 3, 0),
                          Qt::MiddleButton);
            sendDragEvent(view, QEvent::MouseButtonRelease, middle, Qt::MiddleButton);
        });
        repaint(zoomed, [&] { sendWheelNotch(view, middle, step % 8 < 4 ? 1 : -1); });
        repaint(timed, [&] {
            std::vector<std::pair<std::string, double>> times;
            for (std::size_t i = 0; i < names.size(); ++i)
                times.emplace_back(names[i], double((i + step) % 40) * 0.37);
            view.setNodeStats(times);
        });
        const Clock::time_point start = Clock::now();
        floor.repaint();
        least += Clock::now() - start;
        ++step;
    }
    const double runs = double(state.iterations());
    state.counters["paint_ms"] = millisecondsOf(unchanged) / runs;
    state.counters["select_ms"] = millisecondsOf(selected) / runs;
    state.counters["pan_ms"] = millisecondsOf(panned) / runs;
    state.counters["zoom_ms"] = millisecondsOf(zoomed) / runs;
    state.counters["times_ms"] = millisecondsOf(timed) / runs;
    state.counters["floor_ms"] = millisecondsOf(least) / runs;
    state.counters["idle_ms"] = millisecondsOf(idle) / runs;
    state.counters["nodes"] = double(names.size());
}
BENCHMARK(BM_ViewPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Two framed, shown views of a graph on one document: one for the gesture, one for the naive
// route. A move's paint is the one Qt makes for what the move asked to repaint, into the
// offscreen window's backing store.
struct DragBench {
    std::unique_ptr<GroomDocument> document;
    NodeGraphView view;
    NodeGraphView naive;

    explicit DragBench(ShownGraph graph = ShownGraph::nodes500) : document(shownGroom(graph)) {
        for (NodeGraphView* each : {&view, &naive})
            showFramed(*each, document.get(), graph);
    }
    QPointF viewPoint(const QPointF& scene) const { return view.state().toView(scene); }
    bool onScreen(const QPointF& scene) const {
        return QRectF(view.rect()).contains(viewPoint(scene));
    }
    // One move event of the gesture and the paint it asks for.
    Clock::duration move(const QPointF& at) {
        const Clock::time_point start = Clock::now();
        sendDragEvent(view, QEvent::MouseMove, at);
        QCoreApplication::processEvents();
        return Clock::now() - start;
    }
    // The naive route of one move: everything rebuilt from the document, then painted whole.
    Clock::duration naiveMove() {
        const Clock::time_point start = Clock::now();
        naive.reload();
        QCoreApplication::processEvents();
        return Clock::now() - start;
    }
};

void reportMoves(benchmark::State& state, Clock::duration ours, Clock::duration naive) {
    const double runs = double(state.iterations());
    state.counters["move_ms"] = millisecondsOf(ours) / runs;
    state.counters["naive_ms"] = millisecondsOf(naive) / runs;
    state.counters["ratio"] = double(ours.count()) / double(naive.count());
}

void BM_DragMove(benchmark::State& state) {
    DragBench bench;
    // Ten nodes of column 10, the pressed one among them; about 35 wires touch them.
    std::vector<std::string> selected;
    for (int row = 0; row < 10; ++row)
        selected.push_back(nodeName(10, row));
    bench.view.setSelection(selected);
    const NodeItem& pressed =
        bench.view.state().nodes[std::size_t(bench.view.state().nodeIndex(selected.back()))];
    const QPointF start = bench.viewPoint(pressed.pos + QPointF(pressed.size.width() / 2, 40));
    sendDragEvent(bench.view, QEvent::MouseButtonPress, start);
    if (bench.view.state().dragMode != DragMode::MoveNodes) {
        state.SkipWithError("the press started no node drag");
        return;
    }
    Clock::duration ours{};
    Clock::duration naive{};
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so that the nodes stay where they were framed.
        ours += bench.move(start + QPointF((step++ % 2) ? 0 : 3, 0));
        naive += bench.naiveMove();
    }
    sendDragEvent(bench.view, QEvent::MouseButtonRelease, start);
    reportMoves(state, ours, naive);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

// Argument: the ShownGraph. A wire dragged from an early node's output over two inputs on screen
// far downstream (Blend inputs in the generated graph's right half; in the sample from the
// interpolation over the length and the cards), so that each check walks the downstream wires of
// the source.
void BM_WireHover(benchmark::State& state) {
    const ShownGraph shown = ShownGraph(state.range(0));
    state.SetLabel(shownGraphName(shown));
    DragBench bench(shown);
    const GraphViewState& graph = bench.view.state();
    const bool sample = shown == ShownGraph::sample;
    const double rightHalf = (shown == ShownGraph::nodes200 ? 8 : graphColumns) / 2 * 170.0;
    const int sourceIndex = graph.nodeIndex(sample ? "interpolate" : nodeName(2, 0));
    if (sourceIndex < 0) {
        state.SkipWithError("no source node");
        return;
    }
    const NodeItem& source = graph.nodes[std::size_t(sourceIndex)];
    sendDragEvent(bench.view, QEvent::MouseButtonPress, bench.viewPoint(outputPortPos(source, 0)));
    if (graph.dragMode != DragMode::Wire) {
        state.SkipWithError("the press started no wire drag");
        return;
    }
    std::vector<QPointF> inputs;
    for (const NodeItem& node : graph.nodes) {
        const bool target = sample ? node.name == "length" || node.name == "cards"
                                   : node.type == "Blend" && node.pos.x() > rightHalf;
        if (target && inputs.size() < 2 && bench.onScreen(inputPortPos(node, 0)))
            inputs.push_back(bench.viewPoint(inputPortPos(node, 0)));
    }
    if (inputs.size() != 2) {
        state.SkipWithError("no two inputs on screen to hover");
        return;
    }
    Clock::duration ours{};
    Clock::duration naive{};
    std::size_t step = 0;
    for (auto _ : state) {
        ours += bench.move(inputs[step++ % 2]);
        naive += bench.naiveMove();
    }
    // Let go on empty space: a new wire dropped there changes nothing.
    sendDragEvent(bench.view, QEvent::MouseButtonRelease, bench.viewPoint(QPointF(-500, -500)));
    reportMoves(state, ours, naive);
}
BENCHMARK(BM_WireHover)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran::app
