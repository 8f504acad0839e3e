// Merge, Blend and ToStrands on two sets of a million strands of 16 points with distinct ids, a
// clump channel and a strand colour, at 1 thread and at all threads (argument 0): Merge with
// blend 0 (distinct ids, and b = a with every id colliding), the seam (blend 0.1, match 1),
// values-only and 1 % list updates; Blend at mix 0.5 with the look, and incrementally over 1 %
// of the strands; ToStrands of 100,000 guides of 32 points. Each case reports points/s and the
// bytes its arrays read and write per second; the limit beside them is a parallel copy of the
// same bytes. Peer: nanoflann's 4-nearest queries of one side's million roots over the other's,
// the seam's search. "allocs/iter" counts the operator new calls of one timed run after the
// warm-up.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideSet.h"
#include "mesh/PointIndex.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;
constexpr uint64_t kSide = 1000;
constexpr float kSpacing = 0.01f;

// A grid of kSide x kSide roots kSpacing apart, shifted by `shift`, each strand rising with a
// bend of its own; ids drawn from `salt`, a clump channel and a strand colour.
std::shared_ptr<const StrandSet> makeStrands(uint64_t salt, Vec3f shift) {
    auto out = std::make_shared<StrandSet>();
    out->resetUniform(kStrands, kPoints);
    std::vector<uint64_t>& ids = out->ids.mutate(out->arrayMutex);
    std::vector<Vec3f>& points = out->points.mutate(out->arrayMutex);
    std::vector<float>& clump = out->addStrandChannel("clumpId", -1.0f);
    std::vector<float>& red = out->addStrandChannel("colorR", 0.2f);
    out->addStrandChannel("colorG", 0.15f);
    out->addStrandChannel("colorB", 0.1f);
    parallelFor(
        0, kStrands,
        [&](std::size_t i) {
            // hashMix is one to one, so the two sets' ids never meet.
            const uint64_t h = hashMix(salt << 32 | i);
            ids[i] = h;
            clump[i] = static_cast<float>(i / 50);
            red[i] = unitFloat(hashMix(h + 1));
            const float bend = unitFloat(hashMix(h + 2)) - 0.5f;
            Vec3f p{kSpacing * static_cast<float>(i % kSide),
                    kSpacing * static_cast<float>(i / kSide), 0.0f};
            p += shift;
            for (uint64_t k = 0; k < kPoints; ++k) {
                points[i * kPoints + k] = p;
                p += Vec3f{0.01f * bend, 0.005f * std::sin(static_cast<float>(k)), 0.02f};
            }
        },
        4096);
    return out;
}

const std::shared_ptr<const StrandSet>& setA() {
    static const auto set = makeStrands(0xa, {0.0f, 0.0f, 0.0f});
    return set;
}

const std::shared_ptr<const StrandSet>& setB() {
    static const auto set = makeStrands(0xb, {0.5f * kSpacing, 0.5f * kSpacing, 0.0f});
    return set;
}

// setA with every point raised, the second version Blend mixes toward.
const std::shared_ptr<const StrandSet>& setAMoved() {
    static const std::shared_ptr<const StrandSet> set = [] {
        auto moved = std::make_shared<StrandSet>(*setA());
        std::vector<Vec3f>& points = moved->points.mutate(moved->arrayMutex);
        parallelFor(
            0, points.size(),
            [&](std::size_t p) {
                points[p] += Vec3f{0.01f, 0.0f, 0.05f};
            },
            65536);
        return std::shared_ptr<const StrandSet>(moved);
    }();
    return set;
}

uint64_t arrayBytes(const StrandSet& strands) {
    uint64_t bytes = 0;
    strands.visitArrays([&](const void*, uint64_t size) { bytes += size; });
    return bytes;
}

std::unique_ptr<Operator> node(const std::string& type,
                               const std::vector<std::pair<const char*, ParamValue>>& settings) {
    auto op = OperatorRegistry::instance().create(type);
    for (const auto& [name, value] : settings)
        op->params().set(name, value);
    return op;
}

void report(benchmark::State& state, uint64_t points, uint64_t bytes, uint64_t allocationsBefore) {
    const auto iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
    state.counters["bytes/s"] =
        benchmark::Counter(static_cast<double>(bytes) * iterations, benchmark::Counter::kIsRate,
                           benchmark::Counter::kIs1024);
    state.counters["allocs/iter"] =
        static_cast<double>(bench::allocationCount() - allocationsBefore) / iterations;
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A full evaluation on two inputs; reads both inputs' arrays and writes the output's.
void fullRun(benchmark::State& state, Operator& op, const std::shared_ptr<const StrandSet>& a,
             const std::shared_ptr<const StrandSet>& b) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs{PortValue{a}, PortValue{b}};
    uint64_t outBytes = arrayBytes(*sharedInput<StrandSet>(op.evaluate(context, inputs)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        PortValue out = op.evaluate(context, inputs);
        benchmark::DoNotOptimize(out);
    }
    report(state, a->pointCount() + b->pointCount(), arrayBytes(*a) + arrayBytes(*b) + outBytes,
           before);
    setThreadCount(0);
}

void BM_MergeBlend0(benchmark::State& state) { fullRun(state, *node("Merge", {}), setA(), setB()); }

void BM_MergeBlend0EveryIdColliding(benchmark::State& state) {
    fullRun(state, *node("Merge", {}), setA(), setA());
}

void BM_MergeSeam(benchmark::State& state) {
    fullRun(state, *node("Merge", {{"blend", 0.1}, {"match", 1.0}}), setA(), setB());
}

void BM_BlendShapeAndLook(benchmark::State& state) {
    fullRun(state, *node("Blend", {{"mix", 0.5}}), setA(), setAMoved());
}

// Every 100th strand.
std::vector<uint32_t> onePercent() {
    std::vector<uint32_t> listed;
    for (uint32_t i = 0; i < kStrands; i += 100)
        listed.push_back(i);
    return listed;
}

// Incremental runs, each handed the previous one's output to take over; the bytes are those of
// the changed strands' points read from both inputs and written.
void incrementalRun(benchmark::State& state, Operator& op,
                    const std::shared_ptr<const StrandSet>& a,
                    const std::shared_ptr<const StrandSet>& b,
                    std::shared_ptr<const StrandChanges> aChanges,
                    std::shared_ptr<const StrandChanges> bChanges, uint64_t changedPoints) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs{PortValue{a}, PortValue{b}};
    IncrementalInput record;
    record.previous = op.evaluate(context, inputs);
    record.inputChanges = {aChanges, bChanges};
    record.ownsPrevious = true;
    uint64_t before = 0;
    bool first = true;
    for (auto _ : state) {
        PortValue out;
        StrandChanges changes;
        if (!op.evaluateIncremental(context, inputs, record, out, changes)) {
            state.SkipWithError("the incremental path refused");
            break;
        }
        record.previous = std::move(out);
        if (first) {
            before = bench::allocationCount();
            first = false;
        }
    }
    report(state, changedPoints, 3 * changedPoints * (sizeof(Vec3f) + sizeof(float)), before);
    setThreadCount(0);
}

void BM_MergeValuesOnly(benchmark::State& state) {
    static const std::shared_ptr<const StrandSet> wider = [] {
        auto set = std::make_shared<StrandSet>(*setB());
        for (float& w : set->widths.mutate(set->arrayMutex))
            w = 0.02f;
        return std::shared_ptr<const StrandSet>(set);
    }();
    auto valuesOnly = std::make_shared<StrandChanges>();
    valuesOnly->attributesOnly = true;
    auto op = node("Merge", {});
    incrementalRun(state, *op, setA(), wider, noStrandChanges(), valuesOnly, wider->pointCount());
}

void BM_MergeOnePercentListed(benchmark::State& state) {
    auto op = node("Merge", {});
    const auto changes = std::make_shared<const StrandChanges>(onePercent());
    incrementalRun(state, *op, setA(), setB(), changes, changes,
                   2 * changes->strands.size() * kPoints);
}

void BM_BlendOnePercentListed(benchmark::State& state) {
    auto op = node("Blend", {{"mix", 0.5}});
    const auto changes = std::make_shared<const StrandChanges>(onePercent());
    incrementalRun(state, *op, setA(), setAMoved(), changes, noStrandChanges(),
                   changes->strands.size() * kPoints);
}

void BM_ToStrandsOf100kGuides(benchmark::State& state) {
    static const std::shared_ptr<const GuideSet> guides = [] {
        auto set = std::make_shared<GuideSet>();
        for (uint64_t g = 0; g < 100000; ++g) {
            std::vector<Vec3f> points(32);
            for (uint64_t k = 0; k < 32; ++k)
                points[k] = {static_cast<float>(g % 300), static_cast<float>(g / 300),
                             0.03f * static_cast<float>(k)};
            Guide& guide = set->addGuide(g, std::move(points));
            guide.attributes["tone"] = 0.5f;
        }
        return std::shared_ptr<const GuideSet>(set);
    }();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    auto op = node("ToStrands", {});
    EvalContext context;
    const std::vector<PortValue> inputs{PortValue{guides}};
    const uint64_t outBytes = arrayBytes(*sharedInput<StrandSet>(op->evaluate(context, inputs)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        PortValue out = op->evaluate(context, inputs);
        benchmark::DoNotOptimize(out);
    }
    report(state, 100000 * 32, 2 * outBytes, before);
    setThreadCount(0);
}

// The limit: a parallel copy of both sets' arrays.
void BM_ParallelCopyOfBothSets(benchmark::State& state) {
    std::vector<char> source(arrayBytes(*setA()) + arrayBytes(*setB()), 1);
    std::vector<char> target(source.size());
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        parallelCopy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    report(state, setA()->pointCount() + setB()->pointCount(), 2 * source.size(), before);
    setThreadCount(0);
}

std::vector<Vec3f> rootsOf(const StrandSet& strands) {
    std::vector<Vec3f> roots(strands.strandCount());
    for (uint64_t i = 0; i < roots.size(); ++i)
        roots[i] = strands.strandPoints(i)[0];
    return roots;
}

// The dataset interface nanoflann reads.
struct RootCloud {
    std::vector<Vec3f> roots;
    std::size_t kdtree_get_point_count() const { return roots.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const {
        return d == 0 ? roots[i].x : d == 1 ? roots[i].y : roots[i].z;
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using RootTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, RootCloud>,
                                                     RootCloud, 3, uint32_t>;

// Both sides' 4-nearest queries over the other side, as the seam asks them, index built once.
void BM_NanoflannSeamQueries(benchmark::State& state) {
    const RootCloud a{rootsOf(*setA())};
    const RootCloud b{rootsOf(*setB())};
    const RootTree aTree(3, a, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const RootTree bTree(3, b, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    std::vector<uint32_t> found(kStrands);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        for (const auto& [queries, tree] : {std::pair{&a, &bTree}, std::pair{&b, &aTree}})
            parallelFor(
                0, kStrands,
                [&](std::size_t i) {
                    uint32_t nearest[4];
                    float distances[4];
                    const Vec3f& r = queries->roots[i];
                    const float q[3] = {r.x, r.y, r.z};
                    tree->knnSearch(q, 4, nearest, distances);
                    found[i] = nearest[0];
                },
                1024);
        benchmark::ClobberMemory();
    }
    report(state, 2 * kStrands, 0, before);
    setThreadCount(0);
}

// Our point index doing the same queries, for the seam's share spent searching.
void BM_PointIndexSeamQueries(benchmark::State& state) {
    const PointIndex aIndex(rootsOf(*setA()));
    const PointIndex bIndex(rootsOf(*setB()));
    const std::vector<Vec3f> aRoots = rootsOf(*setA());
    const std::vector<Vec3f> bRoots = rootsOf(*setB());
    std::vector<uint32_t> found(kStrands);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        for (const auto& [queries, index] :
             {std::pair{&aRoots, &bIndex}, std::pair{&bRoots, &aIndex}})
            parallelFor(
                0, kStrands,
                [&](std::size_t i) {
                    std::size_t nearest[4];
                    float distances[4];
                    index->nearest((*queries)[i], 4, nearest, distances);
                    found[i] = static_cast<uint32_t>(nearest[0]);
                },
                1024);
        benchmark::ClobberMemory();
    }
    report(state, 2 * kStrands, 0, before);
    setThreadCount(0);
}

BENCHMARK(BM_MergeBlend0)->Apply(threadArgs);
BENCHMARK(BM_MergeBlend0EveryIdColliding)->Apply(threadArgs);
BENCHMARK(BM_MergeSeam)->Apply(threadArgs);
BENCHMARK(BM_MergeValuesOnly)->Apply(threadArgs);
BENCHMARK(BM_MergeOnePercentListed)->Apply(threadArgs);
BENCHMARK(BM_BlendShapeAndLook)->Apply(threadArgs);
BENCHMARK(BM_BlendOnePercentListed)->Apply(threadArgs);
BENCHMARK(BM_ToStrandsOf100kGuides)->Apply(threadArgs);
BENCHMARK(BM_ParallelCopyOfBothSets)->Apply(threadArgs);
BENCHMARK(BM_NanoflannSeamQueries)->Apply(threadArgs);
BENCHMARK(BM_PointIndexSeamQueries)->Apply(threadArgs);

} // namespace
} // namespace velloran
