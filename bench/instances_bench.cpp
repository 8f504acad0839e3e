// Instance placement and the scale mesh. placeInstances of a million instances (a million
// strands of 16 points on a 100,352-triangle scalp, one instance each) by the instance rule
// (orient strand, scaleByWidth) and by the scale rule, at 1 thread and at all (argument 0); the
// serial id map alone; the reference: the same per-instance math in a plain parallel loop given
// each instance's strand index. The per-instance pass is placeInstances less the id map.
// buildScaleMesh of 30,000 and 100,000 conformed "velloran:scale" plates, cold (a fresh cache) and
// warm (the cache of identical builds, its arrays recycled). The Instance node making a million
// instances (count 1, probability 1) and the Scales node on the million strands, with the scalp,
// at 1 thread and at all. "allocs/iter" counts operator new calls per timed run.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/buildScaleMesh.h"
#include "mesh/detail/StrandIdMap.h"
#include "mesh/detail/placeInstanceSpec.h"
#include "mesh/placeInstances.h"
#include "strands/InstanceSet.h"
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

constexpr int kGrid = 224; // 2 x 224^2 = 100,352 triangles
constexpr float kSize = 10.0f;
constexpr uint64_t kPoints = 16;

float heightAt(float x, float z) { return 0.2f * std::sin(0.7f * x) * std::cos(0.5f * z); }

// A gently rolling square of kGrid x kGrid quads in the xz plane, normals up.
const std::shared_ptr<const ScalpMesh>& scalp() {
    static const auto mesh = [] {
        std::vector<Vec3f> points;
        const float step = kSize / kGrid;
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                const float x = step * static_cast<float>(i);
                const float z = step * static_cast<float>(j);
                points.push_back({x, heightAt(x, z), z});
            }
        const auto at = [](int i, int j) { return i * (kGrid + 1) + j; };
        std::vector<ScalpMesh::Triangle> triangles;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
                triangles.push_back({at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
            }
        return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    }();
    return mesh;
}

// `count` strands of kPoints points rooted on the scalp's triangles in turn, leaning their own
// way, widths tapering to the tip; ids are hashes of the index.
std::shared_ptr<StrandSet> makeStrands(uint64_t count) {
    const ScalpMesh& mesh = *scalp();
    const uint64_t triangles = mesh.triangles().size();
    auto out = std::make_shared<StrandSet>();
    out->resetUniform(count, kPoints);
    std::vector<uint64_t>& ids = out->ids.mutate(out->arrayMutex);
    std::vector<StrandRoot>& roots = out->roots.mutate(out->arrayMutex);
    std::vector<Vec3f>& points = out->points.mutate(out->arrayMutex);
    std::vector<float>& widths = out->widths.mutate(out->arrayMutex);
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const uint64_t h = hashMix(i);
            ids[i] = h;
            const StrandRoot root{static_cast<int32_t>((i * 7919) % triangles), 0.25f, 0.25f};
            roots[i] = root;
            Vec3f p = mesh.positionAt(root);
            const Vec3f lean{0.004f * (unitFloat(hashMix(h + 1)) - 0.5f), 0.006f,
                             0.004f * (unitFloat(hashMix(h + 2)) - 0.5f)};
            for (uint64_t k = 0; k < kPoints; ++k) {
                points[i * kPoints + k] = p;
                widths[i * kPoints + k] = 0.01f * (1.0f - static_cast<float>(k) / kPoints);
                p += lean + Vec3f{0.001f * static_cast<float>(k), 0.0f, 0.0f};
            }
        },
        4096);
    return out;
}

const StrandSet& millionStrands() {
    static const auto set = makeStrands(1000000);
    return *set;
}

// One spec per strand, in strand order.
InstanceSet oneSpecEach(const StrandSet& strands, bool scales) {
    InstanceSet set;
    set.prototypes = {"velloran:scale"};
    const std::vector<uint64_t>& ids = strands.ids.get();
    set.specs.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        InstanceSpec& spec = set.specs[i];
        spec.strandId = ids[i];
        spec.seed = hashMix(ids[i] ^ 0x1257a9ce);
        spec.isScale = scales;
        spec.scaleByWidth = !scales;
        spec.t = 0.6f + 0.4f * unitFloat(spec.seed);
        spec.spin = unitFloat(hashMix(spec.seed)) * 6.2831855f;
        spec.scale = 0.02f;
        spec.aspect = 0.5f;
    }
    return set;
}

const InstanceSet& instanceRule() {
    static const InstanceSet set = oneSpecEach(millionStrands(), false);
    return set;
}

const InstanceSet& scaleRule() {
    static const InstanceSet set = oneSpecEach(millionStrands(), true);
    return set;
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void reportAllocations(benchmark::State& state, uint64_t before, uint64_t items) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
    state.counters["allocs/iter"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
}

void placeAll(benchmark::State& state, const InstanceSet& set) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const StrandSet& strands = millionStrands();
    benchmark::DoNotOptimize(placeInstances(set, strands, scalp().get()));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(placeInstances(set, strands, scalp().get()));
    reportAllocations(state, before, set.specs.size());
    setThreadCount(0);
}

void BM_PlaceInstancesInstanceRule(benchmark::State& state) { placeAll(state, instanceRule()); }
void BM_PlaceInstancesScaleRule(benchmark::State& state) { placeAll(state, scaleRule()); }

// The id map placeInstances builds before its parallel pass.
void BM_PlacementIdMap(benchmark::State& state) {
    const InstanceSet& set = instanceRule();
    const std::vector<uint64_t>& ids = millionStrands().ids.get();
    for (auto _ : state) {
        const detail::StrandIdMap map = detail::StrandIdMap::ofStrands(ids);
        benchmark::DoNotOptimize(map.indexOf(ids[0]));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.specs.size()));
}

// The same per-instance math with the strand index given (instance i sits on strand i), writing
// into a new list of placements each run, as any caller of placeInstances gets one.
void reference(benchmark::State& state, const InstanceSet& set) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const detail::PlacementInputs inputs =
        detail::placementInputs(set, millionStrands(), scalp().get());
    struct Context {
        const detail::PlacementInputs* inputs;
        InstancePlacement* out;
    };
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        std::vector<InstancePlacement> out(set.specs.size());
        const Context context{&inputs, out.data()};
        detail::parallelRange(
            0, out.size(), 256,
            [](const void* ctx, std::size_t begin, std::size_t end) {
                const auto& c = *static_cast<const Context*>(ctx);
                for (std::size_t i = begin; i < end; ++i)
                    detail::placeInstanceSpec(*c.inputs, i, i, c.out[i]);
            },
            &context);
        benchmark::DoNotOptimize(out.data());
    }
    reportAllocations(state, before, set.specs.size());
    setThreadCount(0);
}

void BM_ReferenceInstanceRule(benchmark::State& state) { reference(state, instanceRule()); }
void BM_ReferenceScaleRule(benchmark::State& state) { reference(state, scaleRule()); }

// Strands carrying one conformed plate each.
std::shared_ptr<const StrandSet> scaleStrands(uint64_t count) {
    auto strands = makeStrands(count);
    strands->instances = std::make_shared<const InstanceSet>(oneSpecEach(*strands, true));
    return strands;
}

void scaleMesh(benchmark::State& state, uint64_t count, bool warm) {
    const auto strands = scaleStrands(count);
    ScaleMeshCache cache;
    // Twice, so that a warm run finds both a previous mesh and arrays to recycle.
    for (int k = 0; k < 2; ++k)
        benchmark::DoNotOptimize(buildScaleMesh(cache, *strands, scalp(), {}, {}));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        if (!warm)
            cache.reset();
        benchmark::DoNotOptimize(buildScaleMesh(cache, *strands, scalp(), {}, {}));
    }
    reportAllocations(state, before, count);
    state.counters["reused"] = static_cast<double>(cache.reusedCount);
}

void BM_ScaleMesh30kCold(benchmark::State& state) { scaleMesh(state, 30000, false); }
void BM_ScaleMesh30kWarm(benchmark::State& state) { scaleMesh(state, 30000, true); }
void BM_ScaleMesh100kCold(benchmark::State& state) { scaleMesh(state, 100000, false); }
void BM_ScaleMesh100kWarm(benchmark::State& state) { scaleMesh(state, 100000, true); }

// The node's full evaluation on the million strands, the scalp as the graph input.
void instanceNode(benchmark::State& state, const char* type) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    auto op = OperatorRegistry::instance().create(type);
    if (std::string(type) == "Instance")
        op->params().set("probability", 1.0);
    GraphInputs graphInputs;
    graphInputs.set("scalp", PortValue{scalp()}, 1);
    EvalContext context;
    context.inputs = &graphInputs;
    const std::shared_ptr<const StrandSet> strands(&millionStrands(), [](const StrandSet*) {});
    const std::vector<PortValue> inputs{PortValue{strands}};
    benchmark::DoNotOptimize(op->evaluate(context, inputs));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(op->evaluate(context, inputs));
    reportAllocations(state, before, strands->strandCount());
    setThreadCount(0);
}

void BM_InstanceNode(benchmark::State& state) { instanceNode(state, "Instance"); }
void BM_ScalesNode(benchmark::State& state) { instanceNode(state, "Scales"); }

BENCHMARK(BM_PlaceInstancesInstanceRule)->Apply(threadArgs);
BENCHMARK(BM_ReferenceInstanceRule)->Apply(threadArgs);
BENCHMARK(BM_PlaceInstancesScaleRule)->Apply(threadArgs);
BENCHMARK(BM_ReferenceScaleRule)->Apply(threadArgs);
BENCHMARK(BM_InstanceNode)->Apply(threadArgs);
BENCHMARK(BM_ScalesNode)->Apply(threadArgs);
BENCHMARK(BM_PlacementIdMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleMesh30kCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleMesh30kWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleMesh100kCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleMesh100kWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
