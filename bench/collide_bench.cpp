// Collide, BlendNeighbors, Part, Mirror and Tie on a million strands of 16 points rooted on the
// closed 100k-triangle sphere of the collision benchmark, half of them bending into it, at 1
// thread and at all threads (argument 0). Collide runs hard, soft (softness 0.1), smoothed
// (smoothing 0.5) and exact, cold (its field made in the timed run) and warm, on a 1 % change
// list and with channels alone changed. Peers over the same points: the raw field pass and the
// raw exact pass of the collision helpers in a plain parallelFor, a parallel memcpy, and
// nanoflann's k + 1 nearest queries beside the BlendNeighbors search. Counters: points/s,
// bytes/s and allocs/iter (operator new calls after a warm-up run). Before timing, a node's
// output hash at one thread must equal the one at all threads.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/CollisionProbe.h"
#include "mesh/MeshCollider.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "mesh/pushOutOfField.h"
#include "mesh/sharedDistanceField.h"
#include "mesh/tests/collisionMeshes.h"
#include "nanoflannPoints.h"
#include "operatorBench.h"
#include "operators/BlendNeighborsSearch.h"
#include "sphereRunningStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;

const std::shared_ptr<const ScalpMesh>& benchSphere() {
    static const std::shared_ptr<const ScalpMesh> sphere =
        collisiontest::makeSphere(1.0f, 250, 201); // 100,000 triangles
    return sphere;
}

const std::shared_ptr<const StrandSet>& benchStrands() {
    static const auto strands = bench::sphereRunningStrands(*benchSphere(), kStrands, kPoints);
    return strands;
}

// A part line across the sphere's upper half, for Part and BlendNeighbors with parts.
const std::shared_ptr<const PartLines>& benchParts() {
    static const std::shared_ptr<const PartLines> lines = [] {
        const ScalpMesh& sphere = *benchSphere();
        PartSet parts;
        PartSet::Part part{"top", {}};
        for (int k = 0; k < 64; ++k) {
            const float a = -1.2f + 2.4f * static_cast<float>(k) / 63.0f;
            const SurfacePoint hit =
                sphere.closestPoint(Vec3f{std::sin(a), 0.0f, std::cos(a)} * 1.0f, 1.0f);
            if (hit.location.face >= 0)
                part.points.push_back(hit.location);
        }
        parts.parts.push_back(part);
        return std::make_shared<const PartLines>(parts, sphere);
    }();
    return lines;
}

const std::shared_ptr<const StrandChanges>& onePercent() {
    static const std::shared_ptr<const StrandChanges> changes =
        bench::everyHundredthStrand(kStrands);
    return changes;
}

struct Run {
    GraphInputs graphInputs;
    EvalContext context;
    std::unique_ptr<Operator> op;
    std::vector<PortValue> inputs;

    Run(const std::string& type, const std::vector<bench::Setting>& settings)
        : op(bench::configuredNode(type, settings)) {
        graphInputs.set("scalp", PortValue{benchSphere()}, 1);
        graphInputs.set("parts", PortValue{benchParts()}, 1);
        context.inputs = &graphInputs;
        inputs = {PortValue{benchStrands()}};
        if (type == "Collide")
            inputs.push_back(PortValue{benchSphere()});
    }
};

void fullRun(benchmark::State& state, const std::string& type,
             const std::vector<bench::Setting>& settings) {
    Run run(type, settings);
    if (bench::timeFullRuns(state, *run.op, run.context, run.inputs, kStrands * kPoints))
        bench::reportPointBytes(state, kStrands * kPoints);
}

// Each run starts from the previous output, handed over as the graph hands it.
void incrementalRun(benchmark::State& state, std::shared_ptr<const StrandChanges> changes) {
    Run run("Collide", {});
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    PortValue previous = run.op->evaluate(run.context, run.inputs);
    const auto step = [&] {
        IncrementalInput record;
        record.previous = std::move(previous);
        record.inputChanges = {changes, noStrandChanges(), noStrandChanges()};
        record.ownsPrevious = true;
        StrandChanges written;
        if (!run.op->evaluateIncremental(run.context, run.inputs, record, previous, written))
            state.SkipWithError("the incremental run was refused");
    };
    step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        step();
    const uint64_t points = (changes->attributesOnly ? 0 : changes->strands.size()) * kPoints;
    bench::reportPointsAndAllocations(state, points, before);
    setThreadCount(0);
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_CollideHardWarm(benchmark::State& state) { fullRun(state, "Collide", {}); }
void BM_CollideSoftWarm(benchmark::State& state) { fullRun(state, "Collide", {{"softness", 0.1}}); }
void BM_CollideSmoothedWarm(benchmark::State& state) {
    fullRun(state, "Collide", {{"smoothing", 0.5}});
}
void BM_CollideExact(benchmark::State& state) {
    fullRun(state, "Collide", {{"method", std::string("exact")}});
}
// The first run at a new offset makes its field inside the timed loop.
void BM_CollideHardCold(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    double offset = 0.05;
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        offset *= 0.5;
        Run run("Collide", {{"offset", offset}});
        PortValue out = run.op->evaluate(run.context, run.inputs);
        benchmark::DoNotOptimize(out);
    }
    bench::reportPointsAndAllocations(state, kStrands * kPoints, before);
    setThreadCount(0);
}
void BM_CollideIncremental1Percent(benchmark::State& state) { incrementalRun(state, onePercent()); }
void BM_CollideChannelsOnly(benchmark::State& state) {
    auto changes = std::make_shared<StrandChanges>(onePercent()->strands);
    changes->attributesOnly = true;
    incrementalRun(state, changes);
}
BENCHMARK(BM_CollideHardWarm)->Apply(threadArgs);
BENCHMARK(BM_CollideSoftWarm)->Apply(threadArgs);
BENCHMARK(BM_CollideSmoothedWarm)->Apply(threadArgs);
BENCHMARK(BM_CollideExact)->Apply(threadArgs);
BENCHMARK(BM_CollideHardCold)->Apply(threadArgs)->Iterations(2);
BENCHMARK(BM_CollideIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_CollideChannelsOnly)->Apply(threadArgs);

// The collision helpers alone over the same points: copy, then push every non-root point.
template <class Push>
void rawPass(benchmark::State& state, const Push& push) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const std::vector<Vec3f>& source = benchStrands()->points.get();
    std::vector<Vec3f> points(source.size());
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        parallelFor(
            0, kStrands,
            [&](std::size_t s) {
                std::copy_n(source.data() + s * kPoints, kPoints, points.data() + s * kPoints);
                CollisionHint hint;
                for (uint64_t k = 1; k < kPoints; ++k)
                    push(points[s * kPoints + k], hint);
            },
            256);
        benchmark::DoNotOptimize(points.data());
    }
    bench::reportPointsAndAllocations(state, kStrands * kPoints, before);
    bench::reportPointBytes(state, kStrands * kPoints);
    setThreadCount(0);
}

constexpr float kOffset = 0.05f;
constexpr float kDepth = 3.0f;
const float kReach = kDepth * 1.001f + 1e-6f;

void BM_RawFieldPass(benchmark::State& state) {
    const MeshCollider collider(benchSphere(), kOffset, kDepth, kReach,
                                DistanceFieldOptions{0.0f, 4});
    rawPass(state, [&](Vec3f& p, CollisionHint& hint) {
        collider.pushOut(p, kOffset, kDepth, kReach, hint);
    });
}
void BM_RawExactPass(benchmark::State& state) {
    const ScalpMesh& sphere = *benchSphere();
    rawPass(state, [&](Vec3f& p, CollisionHint&) {
        pushOutOfField(sphere, nullptr, p, kOffset, kDepth, kReach);
    });
}
void BM_ParallelMemcpyOfPoints(benchmark::State& state) {
    bench::copyPointsOnce(state, benchStrands()->points.get());
    bench::reportPointBytes(state, benchStrands()->points.get().size());
}
BENCHMARK(BM_RawFieldPass)->Apply(threadArgs);
BENCHMARK(BM_RawExactPass)->Apply(threadArgs);
BENCHMARK(BM_ParallelMemcpyOfPoints)->Apply(threadArgs);

void BM_BlendNeighbors4(benchmark::State& state) {
    fullRun(state, "BlendNeighbors", {{"neighbors", 4LL}, {"respectParts", false}});
}
void BM_BlendNeighbors16(benchmark::State& state) {
    fullRun(state, "BlendNeighbors", {{"neighbors", 16LL}, {"respectParts", false}});
}
void BM_BlendNeighbors16Parts(benchmark::State& state) {
    fullRun(state, "BlendNeighbors", {{"neighbors", 16LL}});
}
// The search alone beside nanoflann's k + 1 nearest over the same roots.
void BM_NeighbourSearch(benchmark::State& state) {
    setThreadCount(1);
    const auto wanted = static_cast<uint32_t>(state.range(0));
    // Made before timing, as the peer's are: the first case run would time their making.
    const StrandSet& strands = *benchStrands();
    const ScalpMesh* sphere = benchSphere().get();
    for (auto _ : state)
        benchmark::DoNotOptimize(findBlendNeighbors(strands, sphere, nullptr, nullptr, wanted));
    state.counters["strands/s"] = benchmark::Counter(
        static_cast<double>(kStrands * state.iterations()), benchmark::Counter::kIsRate);
    setThreadCount(0);
}
void BM_NanoflannNeighbours(benchmark::State& state) {
    setThreadCount(1);
    const auto k = static_cast<std::size_t>(state.range(0)) + 1;
    const StrandSet& strands = *benchStrands();
    for (auto _ : state) {
        std::vector<Vec3f> roots(kStrands);
        for (uint64_t s = 0; s < kStrands; ++s)
            roots[s] = strands.strandPoints(s)[0];
        const bench::NanoflannPoints data{roots};
        bench::NanoflannPointTree tree(3, data, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        std::vector<uint32_t> indices(kStrands * k);
        std::vector<float> distances(kStrands * k);
        parallelFor(
            0, kStrands,
            [&](std::size_t s) {
                tree.knnSearch(&roots[s].x, k, indices.data() + s * k, distances.data() + s * k);
            },
            256);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["strands/s"] = benchmark::Counter(
        static_cast<double>(kStrands * state.iterations()), benchmark::Counter::kIsRate);
    setThreadCount(0);
}
BENCHMARK(BM_BlendNeighbors4)->Apply(threadArgs);
BENCHMARK(BM_BlendNeighbors16)->Apply(threadArgs);
BENCHMARK(BM_BlendNeighbors16Parts)->Apply(threadArgs);
BENCHMARK(BM_NeighbourSearch)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NanoflannNeighbours)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Part(benchmark::State& state) { fullRun(state, "Part", {{"width", 0.5}}); }
void BM_MirrorAdd(benchmark::State& state) {
    fullRun(state, "Mirror", {{"mode", std::string("add")}, {"reattach", false}});
}
void BM_Tie(benchmark::State& state) {
    fullRun(state, "Tie", {{"center", Vec3f{0.0f, -1.5f, -1.5f}}});
}
BENCHMARK(BM_Part)->Apply(threadArgs);
BENCHMARK(BM_MirrorAdd)->Apply(threadArgs);
BENCHMARK(BM_Tie)->Apply(threadArgs)->Iterations(1);

} // namespace
} // namespace velloran
