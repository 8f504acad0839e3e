/*
 * Builds what the parameter panel tests share: two probe operators, a graph that wires one of them
 * between other node types, a small scalp, a signal log and helpers for menus and the event loop.
 * The probes must be registered before the graph reaches a document, which fixtureDocument() sees
 * to. PanelTest shows that document in a panel, and tests read the outcome back from the rows, the
 * stored JSON, the undo labels and the log.
 */
#include "panelFixtures.h"

#include "app/panels/collapsedSections.h"
#include "app/ui/ValueSlider.h"
#include "graph/GraphError.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/PortValue.h"
#include "mesh/ScalpMesh.h"
#include "strands/Ramp.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <mutex>
#include <stdexcept>
#include <utility>

namespace velloran::app::paneltest {

namespace {

using nlohmann::json;

// The unit is a plain field, so this turns its assignment into an expression that fits inside the
// brace list of paramSpecs().
ParamSpec withUnit(ParamSpec spec, const char* unit) {
    spec.unit = unit;
    return spec;
}

// Can fail at two different moments: "tilt" is refused while the graph is built, "halt" only once
// the node is evaluated. Tests can so tell a rejected edit from a failed evaluation.
class ProbeOp : public Operator {
public:
    std::string typeName() const override { return "P"; }
    // Every graph build asks for the ports once the params are read: the refusal lands there.
    std::vector<Port> inputs() const override {
        // The limit is strict: 8 passes and 8.5 is refused. The soft range of "tilt" reaches 10,
        // so a refused value lies within it.
        if (params().getNumber("tilt", 0.0) > 8.0)
            throw GraphError("a tilt above 8° is refused");
        return {{"strands", PortType::Curves}};
    }
    Port output() const override { return {"out", PortType::Curves}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        if (params().getBool("halt", false))
            throw GraphError("halted: its halt switch is on");
        // With no inputs an empty value is returned, as there is no first element to pass on.
        return inputs.empty() ? PortValue{} : inputs[0];
    }
    // P2 in the fixture graph is saved at version 1, so it is one behind this.
    int latestVersion() const override { return 2; }
    std::vector<ParamSpec> paramSpecs() const override {
        // Built ahead of the list because its choices are assigned to a field. It joins the list
        // near the end, and "tight" refers to it by name, so its position does not matter there.
        ParamSpec style("style", std::string("plain"), "How the strands bend");
        style.choices = {"plain", "curly"};
        return {
            withUnit(ParamSpec("amount", 0.5, "Share of the strands it shapes"), "fraction"),
            ParamSpec("writes", std::string("clumpId"), "Names each strand's clump")
                .writesChannel(),
            ParamSpec("reads", std::string("lockId"), "Keeps strands of one lock together")
                .readsChannel(false),
            ParamSpec("weightFrom", std::string("weight"), "Scales the shaping per strand")
                .readsChannel(true),
            withUnit(ParamSpec("tint", Vec3f{0.8f, 0.5f, 0.3f}, "Color of the shaped strands")
                         .colorField(),
                     "color"),
            ParamSpec("offset", Vec3f{0.0f, 0.0f, 0.0f}, "Moves every point"),
            ParamSpec("profile", linearRamp(1.0f, 0.2f), "Strength from root to tip"),
            ParamSpec("halt", false, "Stops the evaluation with an error"),
            ParamSpec("caption", std::string("probe"), "Shown beside the node"),
            ParamSpec("source", MapRef{}, "A map the probe keeps"),
            withUnit(
                ParamSpec("tilt", 2.0, "Lean of each strand").softRange(0.0, 10.0).inGroup("Shape"),
                "angle"),
            ParamSpec("steps", 1LL, "Passes over the strands").inGroup("Shape"),
            ParamSpec("density", 1.0, "Strands per unit of area (mappable)").inGroup("Shape"),
            ParamSpec("gain", 1.0, "Strength of the shaping").min(0.0).inGroup("Look"),
            withUnit(ParamSpec("spread", 0.25, "Share of the length it spreads over")
                         .unitWhen("steps", {"2"})
                         .inGroup("Look"),
                     "fraction"),
            ParamSpec("reach", 0.5, "How far it reaches").unitWhen("steps", {"2"}).inGroup("Look"),
            withUnit(ParamSpec("gravity", 9.8, "Pull along the strands").inGroup("Look"), "length"),
            ParamSpec("tight", false, "Curls closer").showWhen("style", {"curly"}).inGroup("Curl"),
            ParamSpec("tightness", 0.5, "How close the curls are")
                .showWhen("tight", {"true"})
                .inGroup("Curl"),
            std::move(style).advanced(),
            ParamSpec("jitter", 0.1, "Random change per strand").advanced(),
        };
    }
};

// A source node, so without the "affect" of shaping nodes.
class OneGroupOp : public Operator {
public:
    std::string typeName() const override { return "OneGroup"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("first", 1.0, "First").inGroup("Only"),
                ParamSpec("second", 1.0, "Second").inGroup("Only"),
                ParamSpec("hidden", 1.0, "Hidden").advanced()};
    }
};

// Makes a flat unit square at y = 0 with 8 x 8 points, which gives 7 x 7 cells of two triangles
// each: 64 points and 98 triangles.
std::shared_ptr<ScalpMesh> gridScalp() {
    constexpr int side = 8;
    std::vector<Vec3f> points;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            points.push_back({float(x) / (side - 1), 0.0f, float(z) / (side - 1)});
    std::vector<ScalpMesh::Triangle> triangles;
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x) {
            // Points are stored row by row along x, so the next point in z is `side` further on.
            // For x = 2 and z = 1 the corners are a = 10, b = 11, c = 18 and d = 19.
            const int a = z * side + x;
            const int b = a + 1;
            const int c = a + side;
            const int d = c + 1;
            // Both triangles are wound so that their right-hand normals point to +y. Swapping two
            // corners in one of them would turn half the faces over.
            triangles.push_back({a, c, b});
            triangles.push_back({b, c, d});
        }
    return std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
}

} // namespace

void registerProbes() {
    // The registry is one instance for the whole process while each fixture document asks for the
    // probes, so later calls must do nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        OperatorRegistry& registry = OperatorRegistry::instance();
        registry.add(
            "P", OperatorInfo{"test", "A probe of every parameter the panel reads", "", "", true},
            [] { return std::make_unique<ProbeOp>(); });
        registry.add("OneGroup", OperatorInfo{"test", "", "", "", true},
                     [] { return std::make_unique<OneGroupOp>(); });
    });
}

std::string fixtureGraphText() {
    json nodes = json::array();
    const auto node = [&](const char* name, const char* type) {
        nodes.push_back({{"name", name}, {"type", type}});
    };
    node("Scalp1", "Scalp");
    node("Scatter1", "Scatter");
    // Listing "gain" here exposes it as an input, which the connection from V1 at the end relies
    // on.
    nodes.push_back({{"name", "P1"}, {"type", "P"}, {"paramInputs", {"gain"}}});
    nodes.push_back({{"name", "P2"}, {"type", "P"}, {"version", 1}});
    node("Guides1", "ToGuides");
    node("Sim1", "Simulate");
    node("Strands1", "ToStrands");
    node("V1", "Value");
    node("Output", "Output");
    json connections = json::array();
    // `input` names a port of the receiving node or, as for V1, one of its exposed parameters.
    const auto connect = [&](const char* from, const char* to, const char* input) {
        connections.push_back({{"from", from}, {"to", to}, {"input", input}});
    };
    connect("Scalp1", "Scatter1", "scalp");
    connect("Scatter1", "P1", "strands");
    connect("P1", "P2", "strands");
    connect("P2", "Guides1", "strands");
    connect("Guides1", "Sim1", "guides");
    connect("Sim1", "Strands1", "guides");
    connect("Strands1", "Output", "strands");
    connect("V1", "P1", "gain");
    return json{{"version", 1},
                {"nodes", std::move(nodes)},
                {"connections", std::move(connections)},
                {"output", "Output"}}
        .dump();
}

std::unique_ptr<GroomDocument> fixtureDocument() {
    registerProbes();
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(gridScalp(), "grid.obj");
    // replaceGraph answers with the reason for a refusal, or an empty text on success. Throwing
    // keeps a test from running on some other graph.
    if (const std::string refused = document->replaceGraph(fixtureGraphText()); !refused.empty())
        throw std::runtime_error("the fixture graph was refused: " + refused);
    return document;
}

// All signals go into one list, so their order across different signals can be compared. The
// connections capture this log's address, so a copy of it would receive nothing.
SignalLog::SignalLog(ParamPanel& panel) {
    QObject::connect(&panel, &ParamPanel::edited, [this] { events_.push_back("edited"); });
    QObject::connect(&panel, &ParamPanel::dragging, [this](bool active) {
        events_.push_back(active ? "dragging true" : "dragging false");
    });
    QObject::connect(&panel, &ParamPanel::message,
                     [this](const QString& text) { events_.push_back("message " + text); });
    QObject::connect(&panel, &ParamPanel::notice,
                     [this](const QString& text) { events_.push_back("notice " + text); });
    QObject::connect(&panel, &ParamPanel::paintParamRequested,
                     [this](const std::string& node, const std::string& name) {
                         events_.push_back(QString::fromStdString("paint " + node + "." + name));
                     });
}

// Leaves an empty list behind, so the next call returns only what came after this one.
QStringList SignalLog::take() { return std::exchange(events_, {}); }

PanelTest::PanelTest() {
    // Every test starts as the program does: no section opened or closed by hand.
    collapsedSections().clear();
    panel.resize(340, 900);
    panel.setDocument(document.get());
    panel.show();
}

// Has to return a reference, so a missing row is reported by an exception, which GoogleTest counts
// as a failure. A rebuild replaces the rows: fetch the row again after one.
const ParamPanel::Row& PanelTest::row(const std::string& name) const {
    const ParamPanel::Row* found = panel.findRow(name);
    if (!found)
        throw std::runtime_error("no row '" + name + "'");
    return *found;
}

// Null both when the row has no editors and when its first editor is of another kind.
ValueSlider* PanelTest::slider(const std::string& name) const {
    const ParamPanel::Row& found = row(name);
    return found.editors.empty() ? nullptr : qobject_cast<ValueSlider*>(found.editors.front());
}

QPointer<QWidget> PanelTest::watch(const std::string& name) const { return row(name).widget; }

// A missing node, a node without params and a parameter that was never set all give null; defaults
// are not filled in.
nlohmann::json PanelTest::stored(const std::string& node, const std::string& param) const {
    const json* found = document->node(node);
    if (!found || !found->contains("params") || !(*found)["params"].contains(param))
        return nullptr;
    return (*found)["params"][param];
}

std::vector<std::string> PanelTest::undoLabels() const {
    std::vector<std::string> labels;
    // Steps from the undo position onwards have been undone and are left out: with five steps and
    // a position of 3, the labels are those of steps 0 to 2.
    for (std::size_t i = 0; i < document->undoPosition(); ++i)
        labels.push_back(GroomDocument::stepLabel(document->undoSteps()[i]));
    return labels;
}

// Call it before the event that opens the menu, since the menu's exec does not return until the
// menu closes.
void whenMenuOpens(std::function<void(QMenu&)> act) {
    // Polls: the menu shows inside its exec, after the event that opens it has been sent.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // 400 tries at 5 ms wait about two seconds before the test fails. The count is shared through
    // a pointer because the lambda's own captures are const.
    auto triesLeft = std::make_shared<int>(400);
    QObject::connect(timer, &QTimer::timeout, [timer, triesLeft, act = std::move(act)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && --*triesLeft > 0)
            return;
        // Stopped before `act` runs, so that events processed in there cannot fire the timer a
        // second time.
        timer->stop();
        timer->deleteLater();
        if (menu)
            act(*menu);
        else
            ADD_FAILURE() << "no menu opened";
    });
    timer->start();
}

void chooseAction(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) {
            // Return triggers the active action and closes the menu, so the exec that opened it
            // can return.
            menu.setActiveAction(action);
            QTest::keyClick(&menu, Qt::Key_Return);
            return;
        }
    ADD_FAILURE() << "the menu has no action " << text.toStdString();
    // Without this the menu's exec would go on waiting and the test would hang after the failure.
    menu.close();
}

// One turn may post work that only the next one handles, so a test can ask for several.
void turnEventLoop(int turns) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

} // namespace velloran::app::paneltest
