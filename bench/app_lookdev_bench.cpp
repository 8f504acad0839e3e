// The look-dev renderer's CPU tables, at 1 thread and at every hardware thread (argument 0):
// one change of environment kind (the 128 x 64 image, its coefficients, 8 median-cut lights
// and six prefiltered levels; goal <= 50 ms), the BRDF table, the pre-integrated skin table,
// the screen-space kernel rebuilt on a drag of the mean free path (goal <= 16 ms) and the
// detail normal map, and the stall of the first look-dev frame, which builds the BRDF table,
// the skin table and the detail map once (goal <= 100 ms at all threads).
//
// No package builds these tables. The machine's limit for the skin table is a bare parallel
// loop of as many asin and multiply-adds as its two strip tables take without skipping the
// rings inside each entry's distance (vsAsinLoop, goal <= 1.5x); the table should also be at
// least 5x faster at 8 threads than at 1.

#include "ThreadScope.h"
#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/ShadingTables.h"
#include "app/lookdev/SurfaceMaterial.h"
#include "secondsSince.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace velloran::app {
namespace {

using bench::secondsSince;
using bench::ThreadScope;

using Clock = std::chrono::steady_clock;

void BM_FirstFrameStall(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(brdfLookupTable(64, 128));
        benchmark::DoNotOptimize(preintegratedSkinTable(128, 64, 256));
        benchmark::DoNotOptimize(skinDetailNormals(256, 7));
        state.SetIterationTime(secondsSince(start));
    }
}

void BM_EnvironmentSet(benchmark::State& state) {
    const ThreadScope threads(state.range(1));
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const EnvironmentImage image = makeEnvironmentImage(kind, 128, 64);
        benchmark::DoNotOptimize(environmentIrradianceSh(image));
        benchmark::DoNotOptimize(environmentLights(image, 8));
        for (int k = 0; k < 6; ++k)
            benchmark::DoNotOptimize(prefilterEnvironment(image, k / 5.0f, std::max(128 >> k, 1),
                                                          std::max(64 >> k, 1),
                                                          std::min(64 << k, 1024)));
    }
}

void BM_BrdfLut(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(brdfLookupTable(64, 128));
}

// The strip tables' work without their structure: 4000 asin of a ratio and three
// multiply-adds for each of 2 x 2047 entries, in chunks of 16 entries as the tables run.
struct AsinLoop {
    double* sums; // 3 per entry

    void operator()(std::size_t entry) const {
        const double scale = static_cast<double>(entry + 1) / (2 * 2047 + 1);
        double r = 0.0, g = 0.0, b = 0.0;
        for (int q = 0; q < 4000; ++q) {
            const double share = std::asin((q + 0.5) / 4000.0 * scale);
            r += 0.3 * share;
            g += 0.5 * share;
            b += 0.2 * share;
        }
        double* out = sums + 3 * entry;
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
};

void BM_PreintegratedSkinTable(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    std::vector<double> sums(3 * 2 * 2047);
    const AsinLoop loop{sums.data()};
    double table = 0.0, floor = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(preintegratedSkinTable(128, 64, 256));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        table += seconds;
        start = Clock::now();
        parallelFor(0, 2 * 2047, loop, 16);
        benchmark::DoNotOptimize(sums.data());
        floor += secondsSince(start);
    }
    state.counters["vsAsinLoop"] = table / floor;
    state.counters["asinLoopMs"] = 1000.0 * floor / static_cast<double>(state.iterations());
}

void BM_SssKernel(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const Vec3f d = SurfaceMaterial{}.sssMeanFreePath;
    for (auto _ : state)
        benchmark::DoNotOptimize(sssKernel(31, d, 5.0f * std::max({d.x, d.y, d.z})));
}

void BM_SkinDetailNormals(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(skinDetailNormals(256, 7));
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);
}

// The stall is the first build in the process: run once per thread count, all threads first.
BENCHMARK(BM_FirstFrameStall)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("threads")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentSet)
    ->ArgsProduct({{1, 2, 3, 4}, {1, 0}})
    ->ArgNames({"kind", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BrdfLut)->Apply(threadArgs)->UseRealTime();
BENCHMARK(BM_PreintegratedSkinTable)->Apply(threadArgs)->UseManualTime();
BENCHMARK(BM_SssKernel)->Apply(threadArgs)->UseRealTime();
BENCHMARK(BM_SkinDetailNormals)->Apply(threadArgs)->UseRealTime();

} // namespace
} // namespace velloran::app
