// The per-strand basics on a million strands of 16 points, at 1 thread and at all threads
// (argument 0), in points per second: Length, Width, Resample in its modes (and at a count the
// strands already have, the pass-through), and the incremental runs of Length and Width on a
// 1 % change list. No library does this work; a parallel copy of the points array is the
// limit of any pass that rewrites every point. "allocs/iter" counts the operator new calls of
// one timed run after a warm-up run.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "operatorBench.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;
constexpr uint64_t kSeed = 0x5eed;

// A million strands of 16 points on a 1000 x 1000 grid of roots 0.1 apart: leaning, slightly
// bent strands, or curls of about two turns.
std::shared_ptr<const StrandSet> makeInput(bool curly) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(kStrands, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    parallelFor(
        0, kStrands,
        [&](std::size_t i) {
            const uint64_t h = hashCombine(kSeed, uint64_t{i});
            ids[i] = h;
            const Vec3f root{0.1f * static_cast<float>(i % 1000), 0.0f,
                             0.1f * static_cast<float>(i / 1000)};
            const Vec3f lean{unitFloat(hashMix(h + 1)) - 0.5f, 1.0f,
                             unitFloat(hashMix(h + 2)) - 0.5f};
            const float bend = unitFloat(hashMix(h + 3)) - 0.5f;
            Vec3f p = root;
            for (uint64_t j = 0; j < kPoints; ++j) {
                const auto t = static_cast<float>(j);
                if (curly) {
                    const float angle = (0.8f + 0.4f * bend) * t;
                    points[i * kPoints + j] =
                        root + Vec3f{0.05f * std::cos(angle), 0.03f * t, 0.05f * std::sin(angle)};
                    continue;
                }
                points[i * kPoints + j] = p;
                p += 0.1f * lean + Vec3f{bend * 0.02f * t, 0.0f, 0.0f};
            }
        },
        4096);
    return set;
}

const std::shared_ptr<const StrandSet>& straightInput() {
    static const std::shared_ptr<const StrandSet> strands = makeInput(false);
    return strands;
}

const std::shared_ptr<const StrandSet>& curlyInput() {
    static const std::shared_ptr<const StrandSet> strands = makeInput(true);
    return strands;
}

// Every hundredth strand.
const std::shared_ptr<const StrandChanges>& onePercent() {
    static const std::shared_ptr<const StrandChanges> changes =
        bench::everyHundredthStrand(kStrands);
    return changes;
}

using bench::Setting;

void fullRun(benchmark::State& state, const std::string& type, const std::vector<Setting>& settings,
             const std::shared_ptr<const StrandSet>& input = straightInput()) {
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
void incrementalRun(benchmark::State& state, const std::string& type,
                    const std::vector<Setting>& settings) {
    const std::shared_ptr<const StrandSet>& input = straightInput();
    auto op = bench::configuredNode(type, settings);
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

const std::vector<Setting> kLength = {{"keep", 0.8}, {"trimMax", 0.2}};

void BM_Length(benchmark::State& state) { fullRun(state, "Length", kLength); }
void BM_Width(benchmark::State& state) { fullRun(state, "Width", {}); }
void BM_ResampleEven16To17(benchmark::State& state) {
    fullRun(state, "Resample", {{"segments", 16LL}});
}
void BM_ResampleEvenAtItsCount(benchmark::State& state) {
    fullRun(state, "Resample", {{"segments", 15LL}});
}
void BM_ResampleCurvatureCurly(benchmark::State& state) {
    fullRun(state, "Resample", {{"mode", std::string("curvature")}}, curlyInput());
}
void BM_ResampleLength(benchmark::State& state) {
    fullRun(state, "Resample", {{"mode", std::string("length")}});
}
void BM_LengthIncremental1Percent(benchmark::State& state) {
    incrementalRun(state, "Length", kLength);
}
void BM_WidthIncremental1Percent(benchmark::State& state) { incrementalRun(state, "Width", {}); }

// The limit: copying the points array once.
void BM_ParallelCopyOfPoints(benchmark::State& state) {
    bench::copyPointsOnce(state, straightInput()->points.get());
}

BENCHMARK(BM_Length)->Apply(threadArgs);
BENCHMARK(BM_Width)->Apply(threadArgs);
BENCHMARK(BM_ResampleEven16To17)->Apply(threadArgs);
BENCHMARK(BM_ResampleEvenAtItsCount)->Apply(threadArgs);
BENCHMARK(BM_ResampleCurvatureCurly)->Apply(threadArgs);
BENCHMARK(BM_ResampleLength)->Apply(threadArgs);
BENCHMARK(BM_LengthIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_WidthIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_ParallelCopyOfPoints)->Apply(threadArgs);

} // namespace
} // namespace velloran
