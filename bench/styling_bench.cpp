// The styling nodes on 100,000 strands of 16 points (fixed seed), at 1 thread and at all
// threads (argument 0), in points per second: Curl as a helix rewritten in place (tolerance 0),
// rebuilt with added points (tolerance 0.5, frequency 6: every strand gains points), as zigzag
// kinks, with clump coherence over 20,000 clumps and on a 1 % incremental change list; Braid in
// region mode along 50 paths and in feed mode along 20 paths over 50,000 strands; MeshCut outside
// and inside against a 50,000-triangle sphere. No packaged library does this work: MeshCut is
// measured against its own bare queries (one closest point per strand and a ray per segment up to
// the crossing). "allocs/iter" counts the operator new calls of one timed run after a warm-up run.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/collisionMeshes.h"
#include "operatorBench.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 100000;
constexpr uint64_t kPoints = 16;
constexpr uint64_t kSeed = 0x571e;
constexpr uint64_t kGrid = 316;

// Strands on a 316 x 316 grid of roots 0.1 apart (the first `count`), each rising 1.5 in y with
// a lean of its own, and a "clumpId" channel naming 20,000 clumps of five neighbours.
std::shared_ptr<const StrandSet> gridStrands(uint64_t count) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(count, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    parallelFor(
        0, count,
        [&](std::size_t i) {
            const uint64_t h = hashCombine(kSeed, uint64_t{i});
            ids[i] = h;
            const Vec3f lean{0.2f * (unitFloat(hashMix(h + 1)) - 0.5f), 0.1f,
                             0.2f * (unitFloat(hashMix(h + 2)) - 0.5f)};
            Vec3f p{0.1f * static_cast<float>(i % kGrid), 0.0f,
                    0.1f * static_cast<float>(i / kGrid)};
            for (uint64_t j = 0; j < kPoints; ++j) {
                points[i * kPoints + j] = p;
                p += lean;
            }
        },
        4096);
    std::vector<float>& clumps = set->addStrandChannel("clumpId", -1.0f);
    for (uint64_t i = 0; i < count; ++i)
        clumps[i] = static_cast<float>(i / 5);
    return set;
}

const std::shared_ptr<const StrandSet>& curlInput() {
    static const std::shared_ptr<const StrandSet> strands = gridStrands(kStrands);
    return strands;
}

// A 50,000-triangle unit sphere and strands along random directions crossing its surface: from
// outside going in, or from inside going out.
const std::shared_ptr<const ScalpMesh>& sphere() {
    static const std::shared_ptr<const ScalpMesh> mesh = collisiontest::makeSphere(1.0f, 250, 101);
    return mesh;
}

std::shared_ptr<const StrandSet> sphereStrands(bool inside) {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(kStrands, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    parallelFor(
        0, kStrands,
        [&](std::size_t i) {
            const uint64_t h = hashCombine(kSeed, uint64_t{i});
            ids[i] = h;
            const Vec3f d =
                normalized(Vec3f{unitFloat(hashMix(h + 1)) - 0.5f, unitFloat(hashMix(h + 2)) - 0.5f,
                                 unitFloat(hashMix(h + 3)) - 0.5f});
            const float start = inside ? 0.7f : 1.3f;
            const float step = inside ? 0.04f : -0.04f;
            for (uint64_t j = 0; j < kPoints; ++j)
                points[i * kPoints + j] = d * (start + step * static_cast<float>(j));
        },
        4096);
    return set;
}

const std::shared_ptr<const StrandSet>& meshCutInput(bool inside) {
    static const std::shared_ptr<const StrandSet> outsideSet = sphereStrands(false);
    static const std::shared_ptr<const StrandSet> insideSet = sphereStrands(true);
    return inside ? insideSet : outsideSet;
}

// Every hundredth strand.
const std::shared_ptr<const StrandChanges>& onePercent() {
    static const std::shared_ptr<const StrandChanges> changes =
        bench::everyHundredthStrand(kStrands);
    return changes;
}

using bench::Setting;

// Points/s over the output's points.
void fullRun(benchmark::State& state, const std::string& type, const std::vector<Setting>& settings,
             const std::vector<PortValue>& inputs) {
    auto op = bench::configuredNode(type, settings);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    PortValue first = op->evaluate(context, inputs);
    const uint64_t points = sharedInput<StrandSet>(first)->pointCount();
    first = PortValue{};
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        PortValue out = op->evaluate(context, inputs);
        benchmark::DoNotOptimize(out);
    }
    bench::reportPointsAndAllocations(state, points, before);
    setThreadCount(0);
}

void curlRun(benchmark::State& state, const std::vector<Setting>& settings) {
    fullRun(state, "Curl", settings, {PortValue{curlInput()}});
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_CurlHelixInPlace(benchmark::State& state) { curlRun(state, {{"tolerance", 0.0}}); }
void BM_CurlHelixRebuilt(benchmark::State& state) {
    curlRun(state, {{"tolerance", 0.5}, {"frequency", 6.0}});
}
void BM_CurlZigzagKinks(benchmark::State& state) {
    curlRun(state, {{"shape", std::string("zigzag")}, {"frequency", 2.0}});
}
void BM_CurlClumpCoherence(benchmark::State& state) {
    curlRun(state, {{"coherence", std::string("clump")}, {"tolerance", 0.0}});
}

// Each run starts from the previous run's output, handed over as the graph hands it.
void BM_CurlIncremental1Percent(benchmark::State& state) {
    auto op = bench::configuredNode("Curl", {{"tolerance", 0.0}});
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    EvalContext context;
    const std::vector<PortValue> inputs = {PortValue{curlInput()}};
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

// Braids rising from `count` roots spread over the grid, five to a row, 6 and 3 apart.
std::shared_ptr<const GuideSet> risingBraids(uint64_t count) {
    auto guides = std::make_shared<GuideSet>();
    for (uint64_t b = 0; b < count; ++b) {
        const Vec3f root{3.0f + 6.0f * static_cast<float>(b % 5), 0.0f,
                         1.5f + 3.0f * static_cast<float>(b / 5)};
        std::vector<Vec3f> points;
        for (int j = 0; j < 12; ++j)
            points.push_back(root + Vec3f{0.0f, 0.15f * static_cast<float>(j), 0.0f});
        guides->addGuide(b, std::move(points));
    }
    return guides;
}

// Braids lying along x over the grid, 31 long, in rows 0.8 apart.
std::shared_ptr<const GuideSet> lyingBraids(uint64_t count) {
    auto guides = std::make_shared<GuideSet>();
    for (uint64_t b = 0; b < count; ++b) {
        const float z = 0.4f + 0.8f * static_cast<float>(b);
        std::vector<Vec3f> points;
        for (int j = 0; j < 32; ++j)
            points.push_back({static_cast<float>(j), 0.0f, z});
        guides->addGuide(b, std::move(points));
    }
    return guides;
}

void BM_BraidRegion50Paths(benchmark::State& state) {
    fullRun(state, "Braid", {{"region", 3.5}, {"alongScalp", false}},
            {PortValue{curlInput()}, PortValue{risingBraids(50)}});
}
void BM_BraidFeed20Paths(benchmark::State& state) {
    static const std::shared_ptr<const StrandSet> half = gridStrands(kStrands / 2);
    fullRun(state, "Braid", {{"feed", true}, {"style", std::string("cornrow")}},
            {PortValue{half}, PortValue{lyingBraids(20)}});
}

void meshCutRun(benchmark::State& state, bool inside) {
    fullRun(state, "MeshCut", {{"keep", std::string(inside ? "inside" : "outside")}},
            {PortValue{meshCutInput(inside)}, PortValue{sphere()}});
}
void BM_MeshCutOutside(benchmark::State& state) { meshCutRun(state, false); }
void BM_MeshCutInside(benchmark::State& state) { meshCutRun(state, true); }

// The queries MeshCut makes without the node around them: the side of each root and the rays
// along its segments up to the first hit.
void bareQueries(benchmark::State& state, bool inside) {
    const StrandSet& strands = *meshCutInput(inside);
    const ScalpMesh& mesh = *sphere();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    std::vector<float> found(kStrands);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        parallelFor(
            0, kStrands,
            [&](std::size_t i) {
                const Vec3f* p = strands.strandPoints(i);
                const SurfacePoint root =
                    mesh.closestPoint(p[0], std::numeric_limits<float>::infinity());
                float crossing = dot(p[0] - root.position, root.normal);
                for (uint64_t j = 1; j < kPoints; ++j) {
                    float h = 0.0f;
                    if (mesh.intersectRay(p[j - 1], p[j] - p[j - 1], nullptr, &h) && h <= 1.0f) {
                        crossing += h + static_cast<float>(j);
                        break;
                    }
                }
                found[i] = crossing;
            },
            256);
        benchmark::DoNotOptimize(found.data());
    }
    bench::reportPointsAndAllocations(state, strands.pointCount(), before);
    setThreadCount(0);
}
void BM_MeshCutBareQueriesOutside(benchmark::State& state) { bareQueries(state, false); }
void BM_MeshCutBareQueriesInside(benchmark::State& state) { bareQueries(state, true); }

BENCHMARK(BM_CurlHelixInPlace)->Apply(threadArgs);
BENCHMARK(BM_CurlHelixRebuilt)->Apply(threadArgs);
BENCHMARK(BM_CurlZigzagKinks)->Apply(threadArgs);
BENCHMARK(BM_CurlClumpCoherence)->Apply(threadArgs);
BENCHMARK(BM_CurlIncremental1Percent)->Apply(threadArgs);
BENCHMARK(BM_BraidRegion50Paths)->Apply(threadArgs);
BENCHMARK(BM_BraidFeed20Paths)->Apply(threadArgs);
BENCHMARK(BM_MeshCutOutside)->Apply(threadArgs);
BENCHMARK(BM_MeshCutBareQueriesOutside)->Apply(threadArgs);
BENCHMARK(BM_MeshCutInside)->Apply(threadArgs);
BENCHMARK(BM_MeshCutBareQueriesInside)->Apply(threadArgs);

} // namespace
} // namespace velloran
