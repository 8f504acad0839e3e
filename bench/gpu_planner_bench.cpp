// The GPU preview planner on Noise -> Length -> Width -> Gravity -> Output over 100k and 1M
// strands of 16 points, evaluated on the CPU once in setup; the noise amplitude is mapped per
// point and the length's keep by an expression. Measured: `begin` for a first drag value (the
// mapped values read and the longest strands measured anew), `begin` for a second value on the
// unchanged strands (everything kept: no per-strand work), and beside them the CPU evaluation
// of the same drag from the dragged node down.
// Three chains grown by Interpolate over 1M strands, each planned from a drag of the
// Interpolate's "limitDistance", so that every builder runs on the first value and reuses
// everything on the second, beside the CPU evaluation of the same drag and the run's
// conservative bounds: chain 0 Interpolate -> Clump -> Noise -> Curl -> Output (binding checks,
// guide rows, clearance, root normals, clump centers), chain 1 the same with SelfCollide before
// the output (its hair grid), chain 2 Interpolate -> Collide -> Output over the scalp and a
// collider box (two band tables).
#include "interpolateChainGroom.h"

#include "ThreadScope.h"
#include "gpu/CollideInputs.h"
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
#include <utility>

namespace velloran {
namespace {

using bench::ThreadScope;

using bench::GrownChain;
using bench::interpolateGraph;
using bench::InterpolateGroom;
using nlohmann::json;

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

InterpolateGroom& interpolateGroomOf(const benchmark::State& state) {
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<InterpolateGroom>> grooms;
    auto& groom = grooms[{state.range(0), state.range(2)}];
    if (!groom)
        groom = std::make_unique<InterpolateGroom>(state.range(0), GrownChain(state.range(2)));
    return *groom;
}

// Every node of the chain carries the record its builder makes.
bool lowered(const gpu::LookPlan& plan, GrownChain chain) {
    const auto& in = plan.inputs;
    switch (chain) {
    case GrownChain::curled:
    case GrownChain::sampled:
        return in.size() == 4 && in[0].interpolate && in[1].clump;
    case GrownChain::selfCollided:
        return in.size() == 5 && in[0].interpolate && in[1].clump && in[4].hairGrid;
    case GrownChain::collided:
        return in.size() == 2 && in[0].interpolate && in[1].collide &&
               in[1].collide->fields.size() == 2;
    }
    return false;
}

void planInterpolateOnce(gpu::DragPreview& preview, InterpolateGroom& groom, double limit,
                         benchmark::State& state) {
    gpu::LookRun run;
    std::string reason;
    const gpu::DragValues values = {{"interpolate", {{"limitDistance", limit}}}};
    if (!preview.begin(groom.session, groom.shown(), values, gpu::PlanMode::Drag, run, reason))
        throw std::runtime_error("begin refused: " + reason);
    if (!lowered(run.plan, groom.chain))
        throw std::runtime_error("a node of the chain lacks its inputs");
    state.counters["startStrands"] = double(run.start->strandCount());
    state.counters["guidesRebuilt"] = double(preview.cache.guidesRebuilt);
    state.counters["lowerMs"] = preview.cache.lowerMs;
    benchmark::DoNotOptimize(run.plan.nodes.data());
}

void BM_InterpolateChainFirstValue(benchmark::State& state) {
    InterpolateGroom& groom = interpolateGroomOf(state);
    const ThreadScope threads(state.range(1));
    gpu::DragPreview preview;
    double limit = 0.0;
    for (auto _ : state) {
        preview.reset();
        planInterpolateOnce(preview, groom, limit += 0.001, state);
    }
}

void BM_InterpolateChainSecondValue(benchmark::State& state) {
    InterpolateGroom& groom = interpolateGroomOf(state);
    const ThreadScope threads(state.range(1));
    gpu::DragPreview preview;
    double limit = 0.0;
    planInterpolateOnce(preview, groom, limit, state);
    for (auto _ : state)
        planInterpolateOnce(preview, groom, limit += 0.001, state);
}

void BM_InterpolateChainBounds(benchmark::State& state) {
    InterpolateGroom& groom = interpolateGroomOf(state);
    const ThreadScope threads(state.range(1));
    gpu::DragPreview preview;
    gpu::LookRun run;
    std::string reason;
    const gpu::DragValues values = {{"interpolate", {{"limitDistance", 0.0}}}};
    if (!preview.begin(groom.session, groom.shown(), values, gpu::PlanMode::Drag, run, reason))
        throw std::runtime_error("begin refused: " + reason);
    for (auto _ : state) {
        const gpu::LookBounds bounds = gpu::conservativeBounds(run.plan.nodes, run.plan.mapped,
                                                               run.plan.inputs, *run.start, 1.0f);
        benchmark::DoNotOptimize(bounds.max.x);
    }
}

void BM_InterpolateChainCpuEvaluation(benchmark::State& state) {
    InterpolateGroom& groom = interpolateGroomOf(state);
    const ThreadScope threads(state.range(1));
    double limit = 0.0;
    for (auto _ : state) {
        groom.session.setGraphText(interpolateGraph(groom.strands, limit += 0.001, groom.chain));
        benchmark::DoNotOptimize(groom.session.evaluateFrame({}).strands.get());
    }
    groom.session.setGraphText(interpolateGraph(groom.strands, 0.0, groom.chain));
    groom.session.evaluateFrame({});
}

void millionStrands(benchmark::internal::Benchmark* b) {
    for (int64_t chain : {0, 1, 2})
        for (int64_t threads : {1, 0})
            b->Args({1000000, threads, chain});
    b->ArgNames({"strands", "threads", "chain"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BeginFirstValue)->Apply(sizes);
BENCHMARK(BM_BeginSecondValue)->Apply(sizes);
BENCHMARK(BM_CpuEvaluationOfTheDrag)->Apply(sizes);
BENCHMARK(BM_InterpolateChainFirstValue)->Apply(millionStrands);
BENCHMARK(BM_InterpolateChainSecondValue)->Apply(millionStrands);
BENCHMARK(BM_InterpolateChainBounds)->Apply(millionStrands);
BENCHMARK(BM_InterpolateChainCpuEvaluation)->Apply(millionStrands);

} // namespace
} // namespace velloran
