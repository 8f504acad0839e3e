// Flow, Flyaway and Tangle on a million strands of 8 points rooted on a 50k-triangle scalp, with
// 200 flow pins for Flow, at 1 thread and at all threads (argument 0), each in full and (Flow,
// Flyaway) on a 1 % change list. Counters: points/s and allocs/iter (operator new calls of one
// timed run after a warm-up run). No library does this work; the peer is a parallel copy of the
// same points. Before timing, each full run's output hash at one thread must equal the one at all
// threads.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/IncrementalInput.h"
#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "mesh/ScalpMesh.h"
#include "operatorBench.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 8;
constexpr uint64_t kPins = 200;
// 158 x 158 cells of two triangles: 49,928 triangles over 15.8 units square in z = 0.
constexpr int kCells = 158;

std::shared_ptr<const ScalpMesh> makeScalp() {
    std::vector<Vec3f> points;
    for (int r = 0; r <= kCells; ++r)
        for (int c = 0; c <= kCells; ++c)
            points.push_back({0.1f * static_cast<float>(c), 0.1f * static_cast<float>(r), 0.0f});
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [](int c, int r) { return r * (kCells + 1) + c; };
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            triangles.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1)});
            triangles.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1)});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

const std::shared_ptr<const ScalpMesh>& scalp() {
    static const std::shared_ptr<const ScalpMesh> mesh = makeScalp();
    return mesh;
}

const std::shared_ptr<const FlowField>& flowPins() {
    static const std::shared_ptr<const FlowField> field = [] {
        const auto triangles = static_cast<uint64_t>(scalp()->triangles().size());
        FlowSet set;
        for (uint64_t k = 0; k < kPins; ++k) {
            const uint64_t h = hashMix(0xf10ull + k);
            const float angle = 6.2831853f * unitFloat(hashMix(h + 1));
            set.pins.push_back({StrandRoot{static_cast<int32_t>(h % triangles), 0.3f, 0.3f},
                                {std::cos(angle), std::sin(angle), 0.0f}});
        }
        return std::make_shared<const FlowField>(set, *scalp());
    }();
    return field;
}

// A million short strands standing off the scalp with a lean, twenty per triangle.
const std::shared_ptr<const StrandSet>& strands() {
    static const std::shared_ptr<const StrandSet> set = [] {
        const ScalpMesh& mesh = *scalp();
        const auto triangles = static_cast<uint64_t>(mesh.triangles().size());
        auto out = std::make_shared<StrandSet>();
        out->resetUniform(kStrands, kPoints);
        std::vector<uint64_t>& ids = out->ids.mutate(out->arrayMutex);
        std::vector<StrandRoot>& roots = out->roots.mutate(out->arrayMutex);
        std::vector<Vec3f>& points = out->points.mutate(out->arrayMutex);
        parallelFor(
            0, kStrands,
            [&](std::size_t i) {
                const uint64_t h = hashCombine(0x7a9ull, uint64_t{i});
                ids[i] = h;
                roots[i] = {static_cast<int32_t>(i % triangles), 0.2f + 0.5f * unitFloat(h),
                            0.1f * unitFloat(hashMix(h))};
                const Vec3f step{0.02f * (unitFloat(hashMix(h + 1)) - 0.5f),
                                 0.02f * (unitFloat(hashMix(h + 2)) - 0.5f), 0.03f};
                Vec3f p = mesh.positionAt(roots[i]);
                for (uint64_t j = 0; j < kPoints; ++j, p += step)
                    points[i * kPoints + j] = p;
            },
            4096);
        return std::shared_ptr<const StrandSet>(out);
    }();
    return set;
}

struct Run {
    GraphInputs graphInputs;
    EvalContext context;
    std::unique_ptr<Operator> op;
    std::vector<PortValue> inputs{PortValue{strands()}};

    Run(const char* type, const std::vector<bench::Setting>& settings)
        : op(bench::configuredNode(type, settings)) {
        graphInputs.set("scalp", PortValue{scalp()}, 1);
        graphInputs.set("flow", PortValue{flowPins()}, 2);
        context.inputs = &graphInputs;
    }
};

void fullRun(benchmark::State& state, const char* type,
             const std::vector<bench::Setting>& settings) {
    Run run(type, settings);
    bench::timeFullRuns(state, *run.op, run.context, run.inputs, kStrands * kPoints);
}

// Each run starts from the previous run's output, handed over as the graph hands it.
void incrementalRun(benchmark::State& state, const char* type,
                    const std::vector<bench::Setting>& settings) {
    Run run(type, settings);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto changes = bench::everyHundredthStrand(kStrands);
    PortValue previous = run.op->evaluate(run.context, run.inputs);
    const auto step = [&] {
        IncrementalInput record;
        record.previous = std::move(previous);
        record.inputChanges = {changes};
        record.ownsPrevious = true;
        StrandChanges outputChanges;
        if (!run.op->evaluateIncremental(run.context, run.inputs, record, previous, outputChanges))
            state.SkipWithError("the incremental run was refused");
    };
    step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        step();
    bench::reportPointsAndAllocations(state, changes->strands.size() * kPoints, before);
    setThreadCount(0);
}

const std::vector<bench::Setting> kFlow{{"lift", 20.0}, {"rollRandom", 8.0}};
const std::vector<bench::Setting> kFlyaway{{"fraction", 0.3}};
const std::vector<bench::Setting> kTangle{{"radius", 0.05}};

void BM_Flow(benchmark::State& state) { fullRun(state, "Flow", kFlow); }
void BM_FlowIncremental1Percent(benchmark::State& state) { incrementalRun(state, "Flow", kFlow); }
void BM_Flyaway(benchmark::State& state) { fullRun(state, "Flyaway", kFlyaway); }
void BM_FlyawayIncremental1Percent(benchmark::State& state) {
    incrementalRun(state, "Flyaway", kFlyaway);
}
void BM_Tangle(benchmark::State& state) { fullRun(state, "Tangle", kTangle); }
void BM_CopyPoints(benchmark::State& state) {
    bench::copyPointsOnce(state, strands()->points.get());
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Flow)->Apply(threadArgs);
BENCHMARK(BM_FlowIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_Flyaway)->Apply(threadArgs);
BENCHMARK(BM_FlyawayIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_Tangle)->Apply(threadArgs);
BENCHMARK(BM_CopyPoints)->Apply(threadArgs);

} // namespace
} // namespace velloran
