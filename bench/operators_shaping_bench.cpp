// The first shaping node types on a million strands of 16 points, at 1 thread and at all
// threads (argument 0), in points per second: Noise in its modes, Smooth, Cull, and the
// incremental runs of Noise and Smooth on a 1 % change list. Peers: libnoise's Perlin module
// (two octaves, three calls per point, over the same points) and a parallel copy of the points
// array, the limit of any pass that rewrites every point. "allocs/iter" counts the operator new
// calls of one timed run after a warm-up run.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "operatorBench.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;
constexpr uint64_t kSeed = 0x5eed;

// A million strands of 16 points on a 1000 x 1000 grid of roots 0.1 apart, each rising in
// steps of 0.1 with a lean and a bend of its own.
const std::shared_ptr<const StrandSet>& shapingInput() {
    static const std::shared_ptr<const StrandSet> strands = [] {
        auto set = std::make_shared<StrandSet>();
        set->resetUniform(kStrands, kPoints);
        std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
        std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
        parallelFor(
            0, kStrands,
            [&](std::size_t i) {
                const uint64_t h = hashCombine(kSeed, uint64_t{i});
                ids[i] = h;
                const Vec3f lean{unitFloat(hashMix(h + 1)) - 0.5f, 1.0f,
                                 unitFloat(hashMix(h + 2)) - 0.5f};
                const float bend = unitFloat(hashMix(h + 3)) - 0.5f;
                Vec3f p{0.1f * static_cast<float>(i % 1000), 0.0f,
                        0.1f * static_cast<float>(i / 1000)};
                for (uint64_t j = 0; j < kPoints; ++j) {
                    points[i * kPoints + j] = p;
                    p += 0.1f * lean + Vec3f{bend * 0.02f * static_cast<float>(j), 0.0f, 0.0f};
                }
            },
            4096);
        return std::shared_ptr<const StrandSet>(set);
    }();
    return strands;
}

// Every hundredth strand.
const std::shared_ptr<const StrandChanges>& onePercent() {
    static const std::shared_ptr<const StrandChanges> changes =
        bench::everyHundredthStrand(kStrands);
    return changes;
}

using bench::Setting;

void fullRun(benchmark::State& state, const std::string& type,
             const std::vector<Setting>& settings) {
    const std::shared_ptr<const StrandSet>& input = shapingInput();
    auto op = bench::configuredNode(type, settings);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs = {PortValue{input}};
    benchmark::DoNotOptimize(op->evaluate(context, inputs));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        PortValue out = op->evaluate(context, inputs);
        benchmark::DoNotOptimize(out);
    }
    bench::reportPointsAndAllocations(state, input->pointCount(), before);
    setThreadCount(0);
}

// Each run starts from the previous run's output, handed over as the graph hands it.
void incrementalRun(benchmark::State& state, const std::string& type) {
    const std::shared_ptr<const StrandSet>& input = shapingInput();
    auto op = bench::configuredNode(type, {});
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs = {PortValue{input}};
    PortValue previous = op->evaluate(context, inputs);
    const auto step = [&] {
        IncrementalInput record;
        record.previous = std::move(previous);
        record.inputChanges = {onePercent()};
        record.ownsPrevious = true;
        StrandChanges changes;
        if (!op->evaluateIncremental(context, inputs, record, previous, changes))
            state.SkipWithError("the incremental run was refused");
    };
    step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        step();
    bench::reportPointsAndAllocations(state, onePercent()->strands.size() * kPoints, before);
    setThreadCount(0);
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_NoiseSmoothStrand(benchmark::State& state) { fullRun(state, "Noise", {}); }
void BM_NoiseKinky(benchmark::State& state) {
    fullRun(state, "Noise", {{"mode", std::string("kinky")}});
}
void BM_NoiseWorld(benchmark::State& state) {
    fullRun(state, "Noise", {{"space", std::string("world")}});
}
void BM_Smooth(benchmark::State& state) { fullRun(state, "Smooth", {}); }
void BM_CullHalf(benchmark::State& state) { fullRun(state, "Cull", {{"keep", 0.5}}); }
void BM_NoiseIncremental1Percent(benchmark::State& state) { incrementalRun(state, "Noise"); }
void BM_SmoothIncremental1Percent(benchmark::State& state) { incrementalRun(state, "Smooth"); }

// The peer: two octaves of Perlin noise per component at every point of the input.
void BM_LibnoisePerlin2Octaves(benchmark::State& state) {
    const std::shared_ptr<const StrandSet>& input = shapingInput();
    const std::vector<Vec3f>& points = input->points.get();
    std::vector<Vec3f> out(points.size());
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(2);
    perlin.SetFrequency(3.0);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        parallelFor(
            0, kStrands,
            [&](std::size_t i) {
                for (uint64_t j = i * kPoints; j < (i + 1) * kPoints; ++j) {
                    const Vec3f& p = points[j];
                    out[j] = {static_cast<float>(perlin.GetValue(p.x, p.y, p.z)),
                              static_cast<float>(perlin.GetValue(p.x + 31.7, p.y, p.z)),
                              static_cast<float>(perlin.GetValue(p.x, p.y + 57.3, p.z))};
                }
            },
            256);
        benchmark::ClobberMemory();
    }
    bench::reportPointsAndAllocations(state, points.size(), before);
    setThreadCount(0);
}

// The limit: copying the points array once.
void BM_ParallelCopyOfPoints(benchmark::State& state) {
    bench::copyPointsOnce(state, shapingInput()->points.get());
}

BENCHMARK(BM_NoiseSmoothStrand)->Apply(threadArgs);
BENCHMARK(BM_NoiseKinky)->Apply(threadArgs);
BENCHMARK(BM_NoiseWorld)->Apply(threadArgs);
BENCHMARK(BM_LibnoisePerlin2Octaves)->Apply(threadArgs);
BENCHMARK(BM_Smooth)->Apply(threadArgs);
BENCHMARK(BM_CullHalf)->Apply(threadArgs);
BENCHMARK(BM_NoiseIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_SmoothIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_ParallelCopyOfPoints)->Apply(threadArgs);

} // namespace
} // namespace velloran
