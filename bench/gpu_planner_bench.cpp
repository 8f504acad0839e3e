// The GPU preview planner on Noise -> Length -> Width -> Gravity -> Output over 100k and 1M
// strands of 16 points, evaluated on the CPU once in setup; the noise amplitude is mapped per
// point and the length's keep by an expression. Measured: `begin` for a first drag value (the
// mapped values read and the longest strands measured anew), `begin` for a second value on the
// unchanged strands (everything kept: no per-strand work), and beside them the CPU evaluation
// of the same drag from the dragged node down.
#include "gpu/DragPreview.h"
#include "gpu/conservativeBounds.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

using nlohmann::json;

class ThreadScope {
public:
    explicit ThreadScope(int64_t threads) { setThreadCount(static_cast<std::size_t>(threads)); }
    ~ThreadScope() { setThreadCount(0); }
};

// scalp -> scatter -> noise -> length -> width -> gravity -> resample (15 segments) -> output
std::string plannerGraph(int64_t strands, double frequency) {
    json nodes = json::array();
    json links = json::array();
    std::string last;
    const auto add = [&](const std::string& name, const std::string& type, json params) {
        nodes.push_back({{"name", name}, {"type", type}, {"params", std::move(params)}});
        if (!last.empty())
            links.push_back({{"from", last}, {"to", name}, {"input", "strands"}});
        last = name;
    };
    nodes.push_back({{"name", "scalp"}, {"type", "Scalp"}});
    // The plane is 2 x 2.
    add("scatter", "Scatter", {{"density", double(strands) / 4.0}});
    links.push_back({{"from", "scalp"}, {"to", "scatter"}, {"input", "scalp"}});
    add("noise", "Noise",
        {{"amplitude", {{"expression", "0.002 * pointIndex"}}}, {"frequency", frequency}});
    add("length", "Length", {{"keep", {{"expression", "0.9 + 0.1 * u"}}}});
    add("width", "Width", json::object());
    add("gravity", "Gravity", json::object());
    add("resample", "Resample", {{"segments", 15}});
    add("output", "Output", json::object());
    return json{{"version", 1}, {"nodes", nodes}, {"connections", links}, {"output", "output"}}
        .dump();
}

struct PlannerGroom {
    GroomSession session;
    int64_t strands;

    explicit PlannerGroom(int64_t count) : strands(count) {
        auto plane = std::make_shared<ScalpMesh>(
            std::vector<Vec3f>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
            std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
        session.setScalp(plane);
        session.setGraphText(plannerGraph(count, 3.0));
        session.evaluateFrame({});
    }

    gpu::DragPreview::ShownStrands shown() const {
        const GraphDocument* doc = session.lastUsedGraph();
        return [doc] { return gpu::cachedStrands(*doc, doc->output); };
    }
};

PlannerGroom& groomOf(int64_t strands) {
    static std::map<int64_t, std::unique_ptr<PlannerGroom>> grooms;
    auto& groom = grooms[strands];
    if (!groom)
        groom = std::make_unique<PlannerGroom>(strands);
    return *groom;
}

gpu::DragValues dragOf(double frequency) { return {{"noise", {{"frequency", frequency}}}}; }

void planOnce(gpu::DragPreview& preview, PlannerGroom& groom, double frequency,
              benchmark::State& state) {
    gpu::LookRun run;
    std::string reason;
    if (!preview.begin(groom.session, groom.shown(), dragOf(frequency), gpu::PlanMode::Drag, run,
                       reason))
        throw std::runtime_error("begin refused: " + reason);
    const auto& fields = run.plan.mapped.fields;
    if (fields.size() != 4 || fields[0].slots[0].mode != 2 || fields[1].slots[0].mode != 1)
        throw std::runtime_error("the amplitude is not mapped per point or the keep per strand");
    state.counters["startStrands"] = double(run.start->strandCount());
    state.counters["startPoints"] = double(run.start->pointCount());
    benchmark::DoNotOptimize(run.plan.nodes.data());
}

void BM_BeginFirstValue(benchmark::State& state) {
    PlannerGroom& groom = groomOf(state.range(0));
    const ThreadScope threads(state.range(1));
    gpu::DragPreview preview;
    double frequency = 3.0;
    for (auto _ : state) {
        preview.reset();
        planOnce(preview, groom, frequency += 0.01, state);
    }
}

void BM_BeginSecondValue(benchmark::State& state) {
    PlannerGroom& groom = groomOf(state.range(0));
    const ThreadScope threads(state.range(1));
    gpu::DragPreview preview;
    double frequency = 3.0;
    planOnce(preview, groom, frequency, state);
    for (auto _ : state)
        planOnce(preview, groom, frequency += 0.01, state);
}

// The CPU's answer to the same drag: the graph with the new frequency, evaluated from the
// Noise node down (the Scatter result is kept).
void BM_CpuEvaluationOfTheDrag(benchmark::State& state) {
    PlannerGroom& groom = groomOf(state.range(0));
    const ThreadScope threads(state.range(1));
    double frequency = 3.0;
    for (auto _ : state) {
        groom.session.setGraphText(plannerGraph(groom.strands, frequency += 0.01));
        benchmark::DoNotOptimize(groom.session.evaluateFrame({}).strands.get());
    }
    groom.session.setGraphText(plannerGraph(groom.strands, 3.0));
    groom.session.evaluateFrame({});
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t strands : {100000, 1000000})
        for (int64_t threads : {1, 0})
            b->Args({strands, threads});
    b->ArgNames({"strands", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BeginFirstValue)->Apply(sizes);
BENCHMARK(BM_BeginSecondValue)->Apply(sizes);
BENCHMARK(BM_CpuEvaluationOfTheDrag)->Apply(sizes);

} // namespace
} // namespace velloran
