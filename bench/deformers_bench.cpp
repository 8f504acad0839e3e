// The deformers on a million strands of 16 points rooted on a 50k-triangle scalp with UVs, at 1
// thread and at all threads (argument 0): Bend, Gravity, Displace (per-point distance),
// Direction, Transform (strand space with randomness, world space) and RestoreLength in its
// three modes, each in full and on a 1 % change list, and the parameter values that leave every
// strand as it is. Counters: points/s, bytes/s (the points read and written once each) and
// allocs/iter (operator new calls of one timed run after a warm-up run). No library does this
// work; the peer is a parallel memcpy of the same bytes. Before timing, each full run's output
// hash at one thread must equal the one at all threads.
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/GraphInputs.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "mesh/ScalpMesh.h"
#include "operatorBench.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kPoints = 16;
constexpr uint64_t kSeed = 0xdef0;
// 158 x 158 quads: 49928 triangles over 15.8 x 15.8 units in y = 0, facing +y, UVs over 0..1.
constexpr int kCells = 158;

const std::shared_ptr<const ScalpMesh>& benchScalp() {
    static const std::shared_ptr<const ScalpMesh> scalp = [] {
        std::vector<Vec3f> points;
        std::vector<ScalpMesh::Uv> uvs;
        for (int r = 0; r <= kCells; ++r)
            for (int c = 0; c <= kCells; ++c)
                points.push_back(
                    {0.1f * static_cast<float>(c), 0.0f, 0.1f * static_cast<float>(r)});
        std::vector<ScalpMesh::Triangle> triangles;
        const auto at = [](int c, int r) { return r * (kCells + 1) + c; };
        const auto uvOf = [&](int k) {
            return ScalpMesh::Uv{points[static_cast<std::size_t>(k)].x / 15.8f,
                                 points[static_cast<std::size_t>(k)].z / 15.8f};
        };
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c)
                for (const ScalpMesh::Triangle tri :
                     {ScalpMesh::Triangle{at(c, r), at(c + 1, r + 1), at(c + 1, r)},
                      ScalpMesh::Triangle{at(c, r), at(c, r + 1), at(c + 1, r + 1)}}) {
                    triangles.push_back(tri);
                    for (const int k : tri)
                        uvs.push_back(uvOf(k));
                }
        auto mesh = std::make_shared<ScalpMesh>(points, std::move(triangles));
        mesh->setCornerUvs(std::move(uvs));
        return std::shared_ptr<const ScalpMesh>(mesh);
    }();
    return scalp;
}

// A million strands, twenty on each triangle, rising in steps of 0.1 with a lean and a bend.
const std::shared_ptr<const StrandSet>& benchStrands() {
    static const std::shared_ptr<const StrandSet> strands = [] {
        const ScalpMesh& scalp = *benchScalp();
        const auto triangles = static_cast<uint64_t>(scalp.triangles().size());
        auto set = std::make_shared<StrandSet>();
        set->resetUniform(kStrands, kPoints);
        std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
        std::vector<StrandRoot>& roots = set->roots.mutate(set->arrayMutex);
        std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
        parallelFor(
            0, kStrands,
            [&](std::size_t i) {
                const uint64_t h = hashCombine(kSeed, uint64_t{i});
                ids[i] = h;
                float u = unitFloat(hashMix(h + 4));
                float v = unitFloat(hashMix(h + 5));
                if (u + v > 1.0f) {
                    u = 1.0f - u;
                    v = 1.0f - v;
                }
                roots[i] = {static_cast<int32_t>(i % triangles), u, v};
                const Vec3f lean{unitFloat(hashMix(h + 1)) - 0.5f, 1.0f,
                                 unitFloat(hashMix(h + 2)) - 0.5f};
                const float bend = unitFloat(hashMix(h + 3)) - 0.5f;
                Vec3f p = scalp.positionAt(roots[i]);
                for (uint64_t j = 0; j < kPoints; ++j) {
                    points[i * kPoints + j] = p;
                    p += 0.05f * lean + Vec3f{bend * 0.01f * static_cast<float>(j), 0.0f, 0.0f};
                }
            },
            4096);
        return std::shared_ptr<const StrandSet>(set);
    }();
    return strands;
}

const std::shared_ptr<const StrandChanges>& onePercent() {
    static const std::shared_ptr<const StrandChanges> changes =
        bench::everyHundredthStrand(kStrands);
    return changes;
}

// A per-point distance that depends on the strand alone: 0.05 plus a share of the point index.
class PointDistance final : public FieldValue {
public:
    float atRoot(const StrandRoot&) const override { return 0.05f; }
    float atStrand(const StrandSet&, uint64_t) const override { return 0.05f; }
    float atPoint(const StrandSet&, uint64_t, uint64_t point) const override {
        return 0.05f + 0.002f * static_cast<float>(point);
    }
    bool perPoint() const override { return true; }
    float maxValue() const override { return 0.09f; }
    bool isStrandLocal() const override { return true; }
};

struct Case {
    const char* type;
    std::vector<bench::Setting> settings;
    bool perPointDistance = false;
    bool reference = false;
};

// A node and the context and inputs it runs in.
struct Run {
    GraphInputs graphInputs;
    EvalContext context;
    std::unique_ptr<Operator> op;
    std::vector<PortValue> inputs;

    explicit Run(const Case& c) : op(bench::configuredNode(c.type, c.settings)) {
        graphInputs.set("scalp", PortValue{benchScalp()}, 1);
        context.inputs = &graphInputs;
        if (c.perPointDistance)
            op->params().setField("distance", std::make_shared<PointDistance>());
        inputs = {PortValue{benchStrands()}};
        if (c.reference)
            inputs.push_back(PortValue{benchStrands()});
    }
};

void fullRun(benchmark::State& state, const Case& c) {
    Run run(c);
    if (bench::timeFullRuns(state, *run.op, run.context, run.inputs, kStrands * kPoints))
        bench::reportPointBytes(state, kStrands * kPoints);
}

// Each run starts from the previous run's output, handed over as the graph hands it.
void incrementalRun(benchmark::State& state, const Case& c) {
    Run run(c);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    PortValue previous = run.op->evaluate(run.context, run.inputs);
    const auto step = [&] {
        IncrementalInput record;
        record.previous = std::move(previous);
        record.inputChanges = {onePercent(), noStrandChanges()};
        record.ownsPrevious = true;
        StrandChanges changes;
        if (!run.op->evaluateIncremental(run.context, run.inputs, record, previous, changes))
            state.SkipWithError("the incremental run was refused");
    };
    step();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        step();
    const uint64_t points = onePercent()->strands.size() * kPoints;
    bench::reportPointsAndAllocations(state, points, before);
    bench::reportPointBytes(state, points);
    setThreadCount(0);
}

const Case kBend{"Bend", {{"angle", 40.0}, {"start", 0.1}, {"end", 0.8}, {"randomness", 0.3}}};
const Case kGravity{"Gravity", {{"stiffness", 0.5}}};
const Case kDisplace{"Displace", {}, true};
const Case kDirection{"Direction", {{"inclination", 30.0}, {"rollRandom", 20.0}}};
const Case kTransformStrand{
    "Transform",
    {{"translate", Vec3f{0, 0.01f, 0}}, {"rotateRandom", Vec3f{5, 10, 5}}, {"scaleRandom", 0.2}}};
const Case kTransformWorld{
    "Transform", {{"space", std::string("world")}, {"rotate", Vec3f{0, 30, 10}}, {"scale", 1.1}}};
const Case kRestoreSegments{"RestoreLength", {{"mode", std::string("segments")}}, false, true};
const Case kRestoreScale{"RestoreLength", {{"mode", std::string("scale")}}, false, true};
const Case kRestoreEven{"RestoreLength", {{"mode", std::string("even")}}};

void threadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

#define VELLORAN_DEFORMER_BENCH(Name, TheCase)                                                     \
    void BM_##Name(benchmark::State& state) { fullRun(state, TheCase); }                           \
    void BM_##Name##Incremental1Percent(benchmark::State& state) {                                 \
        incrementalRun(state, TheCase);                                                            \
    }                                                                                              \
    BENCHMARK(BM_##Name)->Apply(threadArgs);                                                       \
    BENCHMARK(BM_##Name##Incremental1Percent)->Apply(threadArgs)

VELLORAN_DEFORMER_BENCH(Bend, kBend);
VELLORAN_DEFORMER_BENCH(Gravity, kGravity);
VELLORAN_DEFORMER_BENCH(DisplacePerPoint, kDisplace);
VELLORAN_DEFORMER_BENCH(Direction, kDirection);
VELLORAN_DEFORMER_BENCH(TransformStrandRandom, kTransformStrand);
VELLORAN_DEFORMER_BENCH(TransformWorld, kTransformWorld);
VELLORAN_DEFORMER_BENCH(RestoreLengthSegments, kRestoreSegments);
VELLORAN_DEFORMER_BENCH(RestoreLengthScale, kRestoreScale);
VELLORAN_DEFORMER_BENCH(RestoreLengthEven, kRestoreEven);

// Parameter values that leave every strand as it is: the input object comes back.
void skipRun(benchmark::State& state, const Case& c) {
    Run run(c);
    for (auto _ : state) {
        PortValue out = run.op->evaluate(run.context, run.inputs);
        benchmark::DoNotOptimize(out);
    }
}

void BM_SkipBendAngle0(benchmark::State& state) { skipRun(state, {"Bend", {{"angle", 0.0}}}); }
void BM_SkipDirectionStrength0(benchmark::State& state) {
    skipRun(state, {"Direction", {{"strength", 0.0}}});
}
void BM_SkipTransformDefaults(benchmark::State& state) { skipRun(state, {"Transform", {}}); }
BENCHMARK(BM_SkipBendAngle0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipDirectionStrength0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipTransformDefaults)->Unit(benchmark::kMicrosecond);

// The peer: a parallel copy of the points array, the same bytes read and written once.
void BM_ParallelMemcpyOfPoints(benchmark::State& state) {
    bench::copyPointsOnce(state, benchStrands()->points.get());
    bench::reportPointBytes(state, benchStrands()->points.get().size());
}
BENCHMARK(BM_ParallelMemcpyOfPoints)->Apply(threadArgs);

} // namespace
} // namespace velloran
