// The parameter panel offscreen, one thread (the user-interface thread's work), each case beside
// its peer or floor in the same row. BM_NoteRefresh is `rebuild`, which the main window calls on
// Scatter1 after every evaluation (live drags too), on a groom of Scatter1 and 20, 100 or 300
// probe nodes after it, beside parseGraphDocument and resolutionNote of the same graph text
// (the floor of the note the refresh makes) and a bare nlohmann::json::parse of it; notes_ms is
// the document's nodeNotes alone (a call the refresh makes, outside the floor), own_ratio the
// refresh without it over the floor.
// BM_ShowNode is `setNode`, a rows rebuild, for a node of 10 or 40 number parameters (and the
// built-in "affect", one row more), beside a QFormLayout of as many QDoubleSpinBox rows built and
// destroyed and one channelFlow call of the document (the report the header's notes read); both are
// laid out before the clock stops. Goals: the refresh within 1.2 times parse and note; the rows
// within 3 times the form plus one channelFlow call (budget_ratio at most 1).
#include "app/document/GroomDocument.h"
#include "app/panels/ParamPanel.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/PortValue.h"
#include "graph/readGraphJson.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace velloran::app {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double millisecondsOf(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A pass-through node of `count` number parameters of the usual kinds: fractions, angles,
// lengths with soft ranges, in two groups.
class NumbersProbeOp : public Operator {
public:
    explicit NumbersProbeOp(int count) : count_(count) {}
    std::string typeName() const override { return "Numbers" + std::to_string(count_); }
    std::vector<Port> inputs() const override { return {{"strands", PortType::Curves}}; }
    Port output() const override { return {"out", PortType::Curves}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs.empty() ? PortValue{} : inputs[0];
    }
    std::vector<ParamSpec> paramSpecs() const override {
        static const char* const units[] = {"fraction", "angle", "length", ""};
        std::vector<ParamSpec> specs;
        for (int i = 0; i < count_; ++i) {
            ParamSpec spec = ParamSpec("value" + std::to_string(i), 0.5, "A number")
                                 .softRange(0.0, 2.0)
                                 .inGroup(i % 2 == 0 ? "Shape" : "Look");
            spec.unit = units[i % 4];
            specs.push_back(std::move(spec));
        }
        return specs;
    }

private:
    int count_;
};

void registerProbes() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int count : {10, 40})
            OperatorRegistry::instance().add(
                "Numbers" + std::to_string(count), OperatorInfo{"test", "", "", "", true},
                [count] { return std::make_unique<NumbersProbeOp>(count); });
    });
}

// Scalp1 -> Scatter1 -> `probes` probe nodes in a chain -> Output.
std::unique_ptr<GroomDocument> probeGroom(int probes, const std::string& type) {
    registerProbes();
    json nodes = json::array({{{"name", "Scalp1"}, {"type", "Scalp"}},
                              {{"name", "Scatter1"}, {"type", "Scatter"}},
                              {{"name", "Output"}, {"type", "Output"}}});
    json connections = json::array({{{"from", "Scalp1"}, {"to", "Scatter1"}, {"input", "scalp"}}});
    std::string previous = "Scatter1";
    for (int i = 1; i <= probes; ++i) {
        const std::string name = "Q" + std::to_string(i);
        nodes.push_back({{"name", name}, {"type", type}});
        connections.push_back({{"from", previous}, {"to", name}, {"input", "strands"}});
        previous = name;
    }
    connections.push_back({{"from", previous}, {"to", "Output"}, {"input", "strands"}});
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(scalp, "square.obj");
    const std::string refused = document->replaceGraph(
        json{{"version", 1}, {"nodes", nodes}, {"connections", connections}, {"output", "Output"}}
            .dump());
    if (!refused.empty())
        throw std::runtime_error("the probe graph was refused: " + refused);
    document->session().evaluateFrame({});
    return document;
}

// Argument: the probe nodes after Scatter1.
void BM_NoteRefresh(benchmark::State& state) {
    std::unique_ptr<GroomDocument> document = probeGroom(int(state.range(0)), "Numbers10");
    ParamPanel panel;
    panel.resize(340, 900);
    panel.setDocument(document.get());
    panel.setNode("Scatter1");
    panel.show();
    QCoreApplication::processEvents();
    const std::string text = document->graphJson.dump();
    Clock::duration refresh{};
    Clock::duration parseAndNote{};
    Clock::duration parse{};
    Clock::duration notes{};
    std::size_t noteBytes = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        panel.rebuild();
        const Clock::time_point middle = Clock::now();
        const GraphDocument graph = parseGraphDocument(text);
        noteBytes += graph.graph.resolutionNote(graph.nodeId("Scatter1"), true).size();
        const Clock::time_point peerEnd = Clock::now();
        benchmark::DoNotOptimize(json::parse(text));
        const Clock::time_point parseEnd = Clock::now();
        benchmark::DoNotOptimize(document->nodeNotes());
        const Clock::time_point end = Clock::now();
        refresh += middle - start;
        parseAndNote += peerEnd - middle;
        parse += parseEnd - peerEnd;
        notes += end - parseEnd;
    }
    benchmark::DoNotOptimize(noteBytes);
    const double runs = double(state.iterations());
    state.counters["refresh_ms"] = millisecondsOf(refresh) / runs;
    state.counters["parse_note_ms"] = millisecondsOf(parseAndNote) / runs;
    state.counters["json_parse_ms"] = millisecondsOf(parse) / runs;
    state.counters["notes_ms"] = millisecondsOf(notes) / runs;
    state.counters["ratio"] = double(refresh.count()) / double(parseAndNote.count());
    state.counters["own_ratio"] = double((refresh - notes).count()) / double(parseAndNote.count());
}
BENCHMARK(BM_NoteRefresh)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// Argument: the number parameters of the node shown.
void BM_ShowNode(benchmark::State& state) {
    const int count = int(state.range(0));
    std::unique_ptr<GroomDocument> document = probeGroom(1, "Numbers" + std::to_string(count));
    QWidget host;
    host.resize(400, 900);
    host.show();
    auto* panel = new ParamPanel(&host);
    panel->setGeometry(0, 0, 340, 900);
    panel->setDocument(document.get());
    panel->show();
    QCoreApplication::processEvents();
    panel->setNode("Q1");
    const int rowCount = int(panel->rows().size());
    if (rowCount != count + 1) {
        state.SkipWithError("the probe node has not its rows");
        return;
    }
    Clock::duration rows{};
    Clock::duration form{};
    Clock::duration flow{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        panel->setNode("Q1");
        QCoreApplication::processEvents();
        const Clock::time_point middle = Clock::now();
        {
            auto* peer = new QWidget(&host);
            peer->setGeometry(0, 0, 340, 900);
            auto* layout = new QFormLayout(peer);
            for (int i = 0; i < rowCount; ++i) {
                auto* box = new QDoubleSpinBox(peer);
                box->setRange(0.0, 2.0);
                box->setValue(0.5);
                layout->addRow(QStringLiteral("Value %1").arg(i), box);
            }
            peer->show();
            QCoreApplication::processEvents();
            delete peer;
        }
        const Clock::time_point flowStart = Clock::now();
        benchmark::DoNotOptimize(document->channelFlow());
        const Clock::time_point end = Clock::now();
        rows += middle - start;
        form += flowStart - middle;
        flow += end - flowStart;
    }
    const double runs = double(state.iterations());
    state.counters["rows_ms"] = millisecondsOf(rows) / runs;
    state.counters["form_ms"] = millisecondsOf(form) / runs;
    state.counters["channel_flow_ms"] = millisecondsOf(flow) / runs;
    state.counters["ratio"] = double(rows.count()) / double(form.count());
    state.counters["budget_ratio"] = double(rows.count()) / double(3 * form.count() + flow.count());
}
BENCHMARK(BM_ShowNode)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran::app
