// Clump and Twist on a million strands of 16 points rooted on a 50,000-triangle scalp, at 1
// thread and at all threads (argument 0): a fresh Clump with its defaults (plan, assignment,
// pull), the same node again (cached plan, reused assignment), size mode with about 20,000
// clumps, a lock with flatness, an incremental 1 % brush, and Twist around the clumps. Each
// reports points/s and the points' bytes read and written per second; the limit beside them is
// a parallel copy of the same bytes. Peer: nanoflann's nearest-neighbour queries, a million
// strand roots against the 20,000 anchors of size mode, against our point index, which the
// assignment uses; beside them, building the point index over the million roots, as a fresh
// plan does. "allocs/iter" counts the operator new calls of one timed run after a
// warm-up run.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "operatorBench.h"
#include "operators/clump/ClumpPlan.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;
// 158 x 158 squares of two triangles: 49,928 triangles over 20 x 20 units.
constexpr int kCells = 158;
constexpr float kCell = 20.0f / kCells;

const std::shared_ptr<const ScalpMesh>& scalp() {
    static const std::shared_ptr<const ScalpMesh> mesh = [] {
        std::vector<Vec3f> points;
        for (int j = 0; j <= kCells; ++j)
            for (int i = 0; i <= kCells; ++i)
                points.push_back({kCell * static_cast<float>(i), kCell * static_cast<float>(j),
                                  0.3f * std::sin(0.2f * static_cast<float>(i + j))});
        std::vector<ScalpMesh::Triangle> triangles;
        const auto at = [](int i, int j) { return j * (kCells + 1) + i; };
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i) {
                triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    }();
    return mesh;
}

// A million strands rooted at random spots of the scalp, rising with a lean and a bend of
// their own.
const std::shared_ptr<const StrandSet>& strands() {
    static const std::shared_ptr<const StrandSet> set = [] {
        const ScalpMesh& mesh = *scalp();
        auto out = std::make_shared<StrandSet>();
        out->resetUniform(kStrands, kPoints);
        std::vector<uint64_t>& ids = out->ids.mutate(out->arrayMutex);
        std::vector<StrandRoot>& roots = out->roots.mutate(out->arrayMutex);
        std::vector<Vec3f>& points = out->points.mutate(out->arrayMutex);
        const auto triangles = static_cast<uint64_t>(mesh.triangles().size());
        parallelFor(
            0, kStrands,
            [&](std::size_t i) {
                const uint64_t h = hashCombine(0x5eed, uint64_t{i});
                ids[i] = h;
                const float a = unitFloat(hashMix(h + 1));
                const float b = unitFloat(hashMix(h + 2));
                roots[i] = {static_cast<int32_t>(hashMix(h + 3) % triangles), a * (1.0f - b),
                            a * b};
                const Vec3f lean{0.1f * (unitFloat(hashMix(h + 4)) - 0.5f),
                                 0.1f * (unitFloat(hashMix(h + 5)) - 0.5f), 0.1f};
                Vec3f p = mesh.positionAt(roots[i]);
                for (uint64_t j = 0; j < kPoints; ++j) {
                    points[i * kPoints + j] = p;
                    p += lean + Vec3f{0.002f * static_cast<float>(j), 0.0f, 0.0f};
                }
            },
            4096);
        return std::shared_ptr<const StrandSet>(out);
    }();
    return set;
}

// Every hundredth strand, its points but the root moved as a brush does.
const std::shared_ptr<const StrandChanges>& onePercent() {
    static const std::shared_ptr<const StrandChanges> changes =
        bench::everyHundredthStrand(kStrands, 7);
    return changes;
}

const std::shared_ptr<const StrandSet>& brushed() {
    static const std::shared_ptr<const StrandSet> set = [] {
        auto out = std::make_shared<StrandSet>(*strands());
        for (const uint32_t i : onePercent()->strands) {
            Vec3f* p = out->mutableStrandPoints(i);
            for (uint64_t k = 1; k < kPoints; ++k)
                p[k] += Vec3f{0.01f * static_cast<float>(k), 0.0f, 0.0f};
        }
        return std::shared_ptr<const StrandSet>(out);
    }();
    return set;
}

struct ScalpInputs {
    GraphInputs inputs;
    EvalContext context;
    ScalpInputs() {
        inputs.set("scalp", PortValue{scalp()}, 1);
        context.inputs = &inputs;
    }
};

using bench::Setting;

const std::vector<Setting> sizeMode = {{"clumpBy", std::string("size")}, {"size", 0.14}};

// Points read from the input and written to the output.
void report(benchmark::State& state, uint64_t points, uint64_t allocationsBefore) {
    bench::reportPointsAndAllocations(state, points, allocationsBefore);
    state.counters["bytes/s"] = benchmark::Counter(
        2.0 * sizeof(Vec3f) * static_cast<double>(points) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A new node each run: the plan, the assignment and the pull.
void freshRun(benchmark::State& state, const std::vector<Setting>& settings) {
    ScalpInputs scalpInputs;
    const std::vector<PortValue> inputs = {PortValue{strands()}};
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    benchmark::DoNotOptimize(
        bench::configuredNode("Clump", settings)->evaluate(scalpInputs.context, inputs));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        auto op = bench::configuredNode("Clump", settings);
        benchmark::DoNotOptimize(op->evaluate(scalpInputs.context, inputs));
    }
    report(state, strands()->pointCount(), before);
    setThreadCount(0);
}

// The same node again on the same strands: the cached plan and the remembered assignment.
void cachedRun(benchmark::State& state, const std::vector<Setting>& settings) {
    ScalpInputs scalpInputs;
    const std::vector<PortValue> inputs = {PortValue{strands()}};
    auto op = bench::configuredNode("Clump", settings);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    PortValue out = op->evaluate(scalpInputs.context, inputs);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        out = op->evaluate(scalpInputs.context, inputs);
        benchmark::DoNotOptimize(out);
    }
    report(state, strands()->pointCount(), before);
    setThreadCount(0);
}

void BM_ClumpFresh(benchmark::State& state) { freshRun(state, {}); }
void BM_ClumpCached(benchmark::State& state) { cachedRun(state, {}); }
void BM_ClumpSizeModeFresh(benchmark::State& state) { freshRun(state, sizeMode); }
void BM_ClumpSizeModeCached(benchmark::State& state) { cachedRun(state, sizeMode); }
void BM_ClumpLockFlatCached(benchmark::State& state) {
    cachedRun(state, {{"lockRadius", 0.1}, {"flatness", 0.5}});
}

// Each run brushes the same 1 % of the strands again, from the previous run's output handed
// over as the graph hands it.
void BM_ClumpIncremental1Percent(benchmark::State& state) {
    ScalpInputs scalpInputs;
    auto op = bench::configuredNode("Clump", {});
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    PortValue previous = op->evaluate(scalpInputs.context, {PortValue{strands()}});
    const std::vector<PortValue> inputs = {PortValue{brushed()}};
    const auto step = [&] {
        IncrementalInput record;
        record.previous = std::move(previous);
        record.inputChanges = {onePercent()};
        record.ownsPrevious = true;
        StrandChanges changes;
        if (!op->evaluateIncremental(scalpInputs.context, inputs, record, previous, changes))
            state.SkipWithError("the incremental run was refused");
    };
    step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        step();
    report(state, onePercent()->strands.size() * kPoints, before);
    setThreadCount(0);
}

void BM_TwistAroundClumps(benchmark::State& state) {
    ScalpInputs scalpInputs;
    static const std::shared_ptr<const StrandSet> clumped = [&] {
        auto op = bench::configuredNode("Clump", {});
        return sharedInput<StrandSet>(op->evaluate(scalpInputs.context, {PortValue{strands()}}));
    }();
    auto twist = bench::configuredNode("Twist", {{"turns", 0.7}});
    const std::vector<PortValue> inputs = {PortValue{clumped}};
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    benchmark::DoNotOptimize(twist->evaluate(scalpInputs.context, inputs));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(twist->evaluate(scalpInputs.context, inputs));
    report(state, clumped->pointCount(), before);
    setThreadCount(0);
}

// The limit: copying the points array once.
void BM_ParallelCopyOfPoints(benchmark::State& state) {
    const std::vector<Vec3f>& points = strands()->points.get();
    std::vector<Vec3f> out(points.size());
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        parallelCopy(out.data(), points.data(), points.size() * sizeof(Vec3f));
        benchmark::ClobberMemory();
    }
    report(state, points.size(), before);
    setThreadCount(0);
}

// The roots of size mode's strands and the anchors its clumps were searched by.
struct Assignment {
    std::vector<Vec3f> roots;
    std::vector<Vec3f> anchors;

    static const Assignment& get() {
        static const Assignment assignment = [] {
            Assignment a;
            ScalpInputs scalpInputs;
            auto op = bench::configuredNode("Clump", sizeMode);
            const auto out =
                sharedInput<StrandSet>(op->evaluate(scalpInputs.context, {PortValue{strands()}}));
            ClumpPlan plan;
            cachedClumpPlan(*op, out, plan);
            a.anchors = plan.anchors;
            a.roots.resize(kStrands);
            for (uint64_t i = 0; i < kStrands; ++i)
                a.roots[i] = scalp()->positionAt(strands()->roots.get()[i]);
            return a;
        }();
        return assignment;
    }
    // The dataset interface nanoflann reads.
    std::size_t kdtree_get_point_count() const { return anchors.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const {
        return d == 0 ? anchors[i].x : d == 1 ? anchors[i].y : anchors[i].z;
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using AnchorTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Assignment>, Assignment,
                                        3, uint32_t>;

void reportQueries(benchmark::State& state, std::size_t anchors) {
    state.counters["anchors"] = static_cast<double>(anchors);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStrands));
}

void BM_AssignmentQueries(benchmark::State& state) {
    const Assignment& a = Assignment::get();
    const PointIndex index(a.anchors);
    std::vector<uint32_t> found(kStrands);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        parallelFor(
            0, kStrands,
            [&](std::size_t i) { found[i] = static_cast<uint32_t>(index.nearest(a.roots[i])); },
            1024);
        benchmark::ClobberMemory();
    }
    reportQueries(state, a.anchors.size());
    setThreadCount(0);
}

void BM_NanoflannAssignmentQueries(benchmark::State& state) {
    const Assignment& a = Assignment::get();
    const AnchorTree tree(3, a, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    std::vector<uint32_t> found(kStrands);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        parallelFor(
            0, kStrands,
            [&](std::size_t i) {
                uint32_t nearest = 0;
                float distance = 0.0f;
                const float q[3] = {a.roots[i].x, a.roots[i].y, a.roots[i].z};
                tree.knnSearch(q, 1, &nearest, &distance);
                found[i] = nearest;
            },
            1024);
        benchmark::ClobberMemory();
    }
    reportQueries(state, a.anchors.size());
    setThreadCount(0);
}

// The point index a fresh plan builds over a million strand roots.
void BM_PointIndexOverRoots(benchmark::State& state) {
    const Assignment& a = Assignment::get();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<Vec3f> roots = a.roots;
        benchmark::DoNotOptimize(PointIndex(std::move(roots)));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStrands));
    setThreadCount(0);
}

BENCHMARK(BM_ClumpFresh)->Apply(threadArgs);
BENCHMARK(BM_ClumpCached)->Apply(threadArgs);
BENCHMARK(BM_ClumpSizeModeFresh)->Apply(threadArgs);
BENCHMARK(BM_ClumpSizeModeCached)->Apply(threadArgs);
BENCHMARK(BM_ClumpLockFlatCached)->Apply(threadArgs);
BENCHMARK(BM_ClumpIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_TwistAroundClumps)->Apply(threadArgs);
BENCHMARK(BM_ParallelCopyOfPoints)->Apply(threadArgs);
BENCHMARK(BM_AssignmentQueries)->Apply(threadArgs);
BENCHMARK(BM_NanoflannAssignmentQueries)->Apply(threadArgs);
BENCHMARK(BM_PointIndexOverRoots)->Apply(threadArgs);

} // namespace
} // namespace velloran
