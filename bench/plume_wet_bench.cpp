// Plume and Wet at 1 thread and at all threads (argument 0). Plume lays 2,000 and 20,000
// feathers (a shaft and 40 barbs of 8 points each) set in overlapping rows on a sphere of 50,000
// triangles, rigid (stiffness 1) and bending (0): the whole node, then its measuring,
// neighbour and solving stages alone ("levels" is the number of levels solved one after
// another). Wet (defaults, 3 levels) clumps 200,000 strands of 16 points; its peer is three
// Clump nodes chained with the parameters Wet gives its levels, set by hand. "allocs/iter"
// counts the operator new calls of one timed run after a warm-up run; "plans/iter" the centre
// plans the Clumps made rather than found in their caches.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "mesh/MeshCollider.h"
#include "mesh/ScalpMesh.h"
#include "operators/WetOp.h"
#include "operators/clump/ClumpOp.h"
#include "operators/plume/FeatherHeightGrid.h"
#include "operators/plume/PlumeFeather.h"
#include "operators/plume/featherLevels.h"
#include "operators/plume/findUnder.h"
#include "operators/plume/measureFeathers.h"
#include "operators/plume/solveFeather.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace velloran {
namespace {

constexpr int kBarbs = 40;
constexpr int kPoints = 8;
constexpr uint64_t kStrandsPerFeather = kBarbs + 1;

// A unit sphere of 100 rings x 250 segments: 50,000 triangles.
std::shared_ptr<const ScalpMesh> sphere() {
    static const std::shared_ptr<const ScalpMesh> mesh = [] {
        constexpr int rings = 100;
        constexpr int segments = 250;
        std::vector<Vec3f> points;
        for (int r = 0; r <= rings; ++r) {
            const double theta = std::numbers::pi * r / rings;
            for (int s = 0; s < segments; ++s) {
                const double phi = 2.0 * std::numbers::pi * s / segments;
                points.push_back({static_cast<float>(std::sin(theta) * std::cos(phi)),
                                  static_cast<float>(std::cos(theta)),
                                  static_cast<float>(std::sin(theta) * std::sin(phi))});
            }
        }
        std::vector<ScalpMesh::Triangle> triangles;
        for (int r = 0; r < rings; ++r) {
            for (int s = 0; s < segments; ++s) {
                const int a = r * segments + s;
                const int b = r * segments + (s + 1) % segments;
                triangles.push_back({a, a + segments, b});
                triangles.push_back({b, a + segments, b + segments});
            }
        }
        return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    }();
    return mesh;
}

// Feathers on a latitude-longitude lattice of the sphere's middle band, each pointing south
// over the ones below it, 2.5 row steps long; feather f owns strands [41 f, 41 f + 41).
std::shared_ptr<const StrandSet> featherRows(uint64_t feathers) {
    const auto rows = static_cast<uint64_t>(std::sqrt(static_cast<double>(feathers) / 2.0));
    const uint64_t columns = feathers / rows;
    const uint64_t count = rows * columns;
    // Rows between 45 degrees from either pole, so that no row crowds its neighbours sideways.
    const float spacing = 0.5f * std::numbers::pi_v<float> / static_cast<float>(rows);
    const float length = 2.5f * spacing;
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(count * kStrandsPerFeather, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    std::vector<float>& featherId = set->addStrandChannel("featherId", -1.0f);
    std::vector<float>& isShaft = set->addStrandChannel("isShaft", 0.0f);
    std::vector<float>& nx = set->addStrandChannel("vaneNormalX", 0.0f);
    std::vector<float>& ny = set->addStrandChannel("vaneNormalY", 0.0f);
    std::vector<float>& nz = set->addStrandChannel("vaneNormalZ", 0.0f);
    parallelFor(
        0, count,
        [&](std::size_t f) {
            const float theta = 0.25f * std::numbers::pi_v<float> +
                                spacing * (0.5f + static_cast<float>(f / columns));
            const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(f % columns) /
                              static_cast<float>(columns);
            const Vec3f normal{std::sin(theta) * std::cos(phi), std::cos(theta),
                               std::sin(theta) * std::sin(phi)};
            const Vec3f south{std::cos(theta) * std::cos(phi), -std::sin(theta),
                              std::cos(theta) * std::sin(phi)};
            const Vec3f across = normalized(cross(south, normal));
            const Vec3f root = normal * 1.002f;
            for (uint64_t b = 0; b < kStrandsPerFeather; ++b) {
                const uint64_t s = f * kStrandsPerFeather + b;
                ids[s] = hashCombine(uint64_t{0x9e7}, uint64_t{s});
                featherId[s] = static_cast<float>(f);
                isShaft[s] = b == 0 ? 1.0f : 0.0f;
                nx[s] = normal.x;
                ny[s] = normal.y;
                nz[s] = normal.z;
                const float t = b == 0 ? 0.0f : 0.2f + 0.75f * static_cast<float>(b - 1) / kBarbs;
                const float sideways = (b % 2 == 0 ? 1.0f : -1.0f) * 0.15f * length;
                for (int k = 0; k < kPoints; ++k) {
                    const float a = static_cast<float>(k) / (kPoints - 1);
                    points[s * kPoints + k] = b == 0 ? root + south * (length * a)
                                                     : root + south * (length * (t + 0.15f * a)) +
                                                           across * (sideways * a);
                }
            }
        },
        64);
    return set;
}

const std::shared_ptr<const StrandSet>& feathersOf(int64_t count) {
    static std::map<int64_t, std::shared_ptr<const StrandSet>> sets;
    auto& set = sets[count];
    if (!set)
        set = featherRows(static_cast<uint64_t>(count));
    return set;
}

GraphInputs& sphereInputs() {
    static GraphInputs inputs = [] {
        GraphInputs g;
        g.set("scalp", PortValue{sphere()}, 1);
        return g;
    }();
    return inputs;
}

void report(benchmark::State& state, uint64_t allocationsBefore) {
    state.counters["allocs/iter"] =
        static_cast<double>(bench::allocationCount() - allocationsBefore) /
        static_cast<double>(state.iterations());
}

// Arguments: feathers, stiffness (0 or 1), threads.
void BM_Plume(benchmark::State& state) {
    auto op = OperatorRegistry::instance().create("Plume");
    op->params().set("stiffness", static_cast<double>(state.range(1)));
    setThreadCount(static_cast<std::size_t>(state.range(2)));
    EvalContext context;
    context.inputs = &sphereInputs();
    const std::vector<PortValue> inputs = {PortValue{feathersOf(state.range(0))}};
    PortValue out = op->evaluate(context, inputs);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        out = op->evaluate(context, inputs);
        benchmark::DoNotOptimize(out);
    }
    report(state, before);
    setThreadCount(0);
}

// The stages run as the node runs them, on feathers grouped from the known layout.
struct PlumeStages {
    std::shared_ptr<const StrandSet> input;
    std::vector<PlumeFeather> feathers;
    PlumeSettings settings;
    ScalarField strength;

    explicit PlumeStages(int64_t count, float stiffness)
        : input(feathersOf(count)), strength(strengthParams(), "strength", nullptr, nullptr) {
        strength.validate(*input);
        feathers.resize(input->strandCount() / kStrandsPerFeather);
        for (std::size_t f = 0; f < feathers.size(); ++f) {
            feathers[f].id = static_cast<int32_t>(f);
            for (uint64_t b = 0; b < kStrandsPerFeather; ++b)
                feathers[f].strands.push_back(static_cast<uint32_t>(f * kStrandsPerFeather + b));
        }
        settings.offset = 0.01f;
        settings.bodyOffset = 0.005f;
        settings.iterations = 4;
        settings.maxAngle = 60.0f * 0.017453292f;
        settings.stiffness = stiffness;
        settings.autoDirection = true;
        settings.contactGap = settings.bodyOffset + settings.offset + 1e-6f;
        settings.boxMargin = settings.contactGap + settings.offset;
    }

    static const ParamSet& strengthParams() {
        static const ParamSet params = [] {
            ParamSet p;
            p.set("strength", 1.0);
            return p;
        }();
        return params;
    }

    void measure() {
        measureFeathers(feathers, *input, sphere().get(), strength, settings.maxAngle);
        float longest = 0.0f;
        for (const PlumeFeather& f : feathers)
            longest = std::max(longest, f.length);
        settings.cellSize = std::max(2.0f * longest + settings.contactGap, 1e-6f);
    }
};

void runWithStageThreads(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(2)));
}

void BM_PlumeMeasure(benchmark::State& state) {
    PlumeStages stages(state.range(0), static_cast<float>(state.range(1)));
    runWithStageThreads(state);
    stages.measure();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        stages.measure();
    report(state, before);
    setThreadCount(0);
}

void BM_PlumeFindUnder(benchmark::State& state) {
    PlumeStages stages(state.range(0), static_cast<float>(state.range(1)));
    runWithStageThreads(state);
    stages.measure();
    const RootGrid grid = buildRootGrid(stages.feathers, stages.settings.cellSize);
    for (auto _ : state) {
        FeatherNeighbours near = findUnder(stages.feathers, grid, stages.settings);
        resolveRings(stages.feathers, near.neighbours, near.under, stages.settings);
        benchmark::DoNotOptimize(near);
    }
    setThreadCount(0);
}

// Solves the levels one feather at a time and returns the speed-up eight workers could reach
// at best: the serial time over the sum of the levels' makespans, each level's feathers handed
// out longest first to the least loaded worker. It shows how well the levels balance whatever
// the load of the machine, which the timings of the runs at all threads do not.
double solveAndBoundSpeedUp(const PlumeSolve& solve,
                            const std::vector<std::vector<uint32_t>>& levels) {
    std::array<double, 8> load{};
    std::vector<double> times;
    double serial = 0.0;
    double bound = 0.0;
    for (const std::vector<uint32_t>& level : levels) {
        times.clear();
        for (const uint32_t i : level) {
            const auto start = std::chrono::steady_clock::now();
            solveFeather(solve, i);
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end(), std::greater<>());
        load.fill(0.0);
        for (const double t : times) {
            *std::min_element(load.begin(), load.end()) += t;
            serial += t;
        }
        bound += *std::max_element(load.begin(), load.end());
    }
    return bound > 0.0 ? serial / bound : 1.0;
}

// At one thread the warm-up run also reports "bound8x" (solveAndBoundSpeedUp).
void BM_PlumeSolve(benchmark::State& state) {
    PlumeStages stages(state.range(0), static_cast<float>(state.range(1)));
    runWithStageThreads(state);
    stages.measure();
    const RootGrid grid = buildRootGrid(stages.feathers, stages.settings.cellSize);
    FeatherNeighbours near = findUnder(stages.feathers, grid, stages.settings);
    resolveRings(stages.feathers, near.neighbours, near.under, stages.settings);
    const std::vector<std::vector<uint32_t>> levels = featherLevels(near.under);
    const float reach =
        std::max(2.0f * stages.settings.bodyOffset, 0.5f * stages.feathers[0].length);
    const std::vector<MeshCollider> colliders{
        MeshCollider(sphere(), stages.settings.bodyOffset, reach,
                     std::max(reach, stages.settings.bodyOffset) * 1.001f + 1e-6f,
                     DistanceFieldOptions{0.0f, 4})};
    const std::vector<PlumeFeather> measured = stages.feathers;
    StrandSet output(*stages.input);
    Vec3f* points = output.points.mutate(output.arrayMutex).data();
    std::vector<FeatherHeightGrid> grids(measured.size());
    uint64_t before = 0;
    bool warm = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(measured.begin(), measured.end(), stages.feathers.begin());
        if (!warm) {
            const PlumeSolve solve{stages.feathers, *stages.input,   near.under, grids,
                                   colliders,       stages.settings, points,     output};
            if (state.range(2) == 1)
                state.counters["bound8x"] = solveAndBoundSpeedUp(solve, levels);
            else
                solveLevels(solve, levels);
            std::copy(measured.begin(), measured.end(), stages.feathers.begin());
            before = bench::allocationCount();
            warm = true;
        }
        state.ResumeTiming();
        solveLevels(PlumeSolve{stages.feathers, *stages.input, near.under, grids, colliders,
                               stages.settings, points, output},
                    levels);
    }
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["allocs/iter"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
    setThreadCount(0);
}

void plumeArguments(benchmark::internal::Benchmark* b) {
    for (const int64_t feathers : {2000, 20000})
        for (const int64_t stiffness : {1, 0})
            for (const int64_t threads : {1, 0})
                b->Args({feathers, stiffness, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Plume)->Apply(plumeArguments);
BENCHMARK(BM_PlumeMeasure)->Apply(plumeArguments);
BENCHMARK(BM_PlumeFindUnder)->Apply(plumeArguments);
BENCHMARK(BM_PlumeSolve)->Apply(plumeArguments);

// 200,000 strands of 16 points, 0.02 apart on a square, rising with a lean of their own.
const std::shared_ptr<const StrandSet>& wetInput() {
    static const std::shared_ptr<const StrandSet> set = [] {
        constexpr uint64_t count = 200000;
        constexpr uint64_t points = 16;
        auto s = std::make_shared<StrandSet>();
        s->resetUniform(count, points);
        std::vector<uint64_t>& ids = s->ids.mutate(s->arrayMutex);
        std::vector<Vec3f>& p = s->points.mutate(s->arrayMutex);
        parallelFor(
            0, count,
            [&](std::size_t i) {
                const uint64_t h = hashCombine(uint64_t{0x3e7}, uint64_t{i});
                ids[i] = h;
                const Vec3f lean{static_cast<float>(hashMix(h) >> 40) * 0x1p-24f - 0.5f, 1.0f,
                                 0.0f};
                const Vec3f root{0.02f * static_cast<float>(i % 447), 0.0f,
                                 0.02f * static_cast<float>(i / 447)};
                for (uint64_t k = 0; k < points; ++k)
                    p[i * points + k] = root + lean * (0.05f * static_cast<float>(k));
            },
            4096);
        return s;
    }();
    return set;
}

void BM_Wet(benchmark::State& state) {
    auto op = OperatorRegistry::instance().create("Wet");
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs = {PortValue{wetInput()}};
    // Each result is dropped before the next run, as the peer's is: keeping the previous one
    // alive made every run take fresh pages from the system, a cost of the loop, not the node.
    op->evaluate(context, inputs);
    const uint64_t plansBefore = wetPlansMade(*op);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(op->evaluate(context, inputs));
    report(state, before);
    state.counters["plans/iter"] = static_cast<double>(wetPlansMade(*op) - plansBefore) /
                                   static_cast<double>(state.iterations());
    setThreadCount(0);
}

// Three Clump nodes with the parameters a Wet node gives its levels, run one on the other.
void BM_ThreeClumps(benchmark::State& state) {
    auto wet = OperatorRegistry::instance().create("Wet");
    EvalContext context;
    const auto wetOut = sharedInput<StrandSet>(wet->evaluate(context, {PortValue{wetInput()}}));
    std::shared_ptr<const WetState> kept;
    if (!wetCachedState(*wet, wetOut, kept)) {
        state.SkipWithError("no kept state");
        return;
    }
    std::vector<std::unique_ptr<Operator>> clumps;
    for (const ParamSet& params : kept->levelParams) {
        clumps.push_back(OperatorRegistry::instance().create("Clump"));
        for (const auto& [name, value] : params.values)
            clumps.back()->params().set(name, value);
    }
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto run = [&] {
        std::shared_ptr<const StrandSet> current = wetInput();
        for (auto& clump : clumps)
            current = sharedInput<StrandSet>(clump->evaluate(context, {PortValue{current}, {}}));
        return current;
    };
    const auto plansMade = [&] {
        uint64_t plans = 0;
        for (const auto& clump : clumps)
            plans += static_cast<const ClumpOp&>(*clump).plansMade();
        return plans;
    };
    run();
    const uint64_t plansBefore = plansMade();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
    report(state, before);
    state.counters["plans/iter"] =
        static_cast<double>(plansMade() - plansBefore) / static_cast<double>(state.iterations());
    setThreadCount(0);
}

// Runs take about a second: a minimum time, so that more than the first run after the warm-up
// is timed.
BENCHMARK(BM_Wet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ThreeClumps)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace
} // namespace velloran
