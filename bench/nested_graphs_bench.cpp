// Nested graphs and the binding of referenced strands, at 1 thread and at all threads
// (argument 0). A Compound of Noise -> Length over a million strands of 16 points against the
// same two nodes flat in the outer graph, evaluated in full (a new input object each run) and
// again from the caches, and with 4 repeat passes against four flat pairs; bindStrands by
// closest point of 100,000 strands of 16 points onto a 100,000-triangle scalp beside Embree 3's
// closest-point queries for the same roots (the scene of embreeScalp.h), and the UV binding;
// a Reference to a groom file of the million strands answered from its memo in world mode.
#include "embreeScalp.h"
#include "file/writeGroomFile.h"
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "graph/readGraphJson.h"
#include "mesh/ScalpMesh.h"
#include "mesh/UvGrid.h"
#include "operators/InputOp.h"
#include "operators/reference/ReferenceOp.h"
#include "operators/reference/bindStrands.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kStrands = 1000000;
constexpr uint64_t kBoundStrands = 100000;
constexpr uint64_t kPoints = 16;

// Our loops, Embree's queries included, use the configured thread count.
struct ThreadScope {
    std::size_t threads;
    explicit ThreadScope(int64_t n) : threads(static_cast<std::size_t>(n)) {
        setThreadCount(threads);
    }
    ~ThreadScope() { setThreadCount(0); }
};

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// ---- Compound against flat nodes ----

// A million leaning strands of 16 points on a 1000 x 1000 grid of roots.
std::shared_ptr<const StrandSet> makeStrands() {
    auto set = std::make_shared<StrandSet>();
    set->resetUniform(kStrands, kPoints);
    std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
    std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
    parallelFor(
        0, kStrands,
        [&](std::size_t i) {
            const uint64_t h = hashMix(i + 1);
            ids[i] = h;
            const Vec3f root{0.1f * static_cast<float>(i % 1000), 0.0f,
                             0.1f * static_cast<float>(i / 1000)};
            const Vec3f lean{unitFloat(hashMix(h + 1)) - 0.5f, 1.0f,
                             unitFloat(hashMix(h + 2)) - 0.5f};
            for (uint64_t j = 0; j < kPoints; ++j)
                points[i * kPoints + j] = root + lean * (0.1f * static_cast<float>(j));
        },
        256);
    return set;
}

const std::shared_ptr<const StrandSet>& inputStrands() {
    static const std::shared_ptr<const StrandSet> strands = makeStrands();
    return strands;
}

// `pairs` Noise -> Length pairs fed by `from`, named n1, l1, n2, l2, ...; returns the nodes and
// connections as JSON members.
std::string noiseLengthChain(int pairs, const std::string& from, std::string& last) {
    std::string nodes;
    std::string connections;
    last = from;
    for (int k = 1; k <= pairs; ++k) {
        const std::string noise = "n" + std::to_string(k);
        const std::string length = "l" + std::to_string(k);
        nodes += R"(, {"name": ")" + noise + R"(", "type": "Noise"}, {"name": ")" + length +
                 R"(", "type": "Length", "params": {"keep": 0.9}})";
        connections += R"({"from": ")" + last + R"(", "to": ")" + noise +
                       R"(", "input": "strands"}, {"from": ")" + noise + R"(", "to": ")" + length +
                       R"(", "input": "strands"}, )";
        last = length;
    }
    return R"("nodes": [{"name": ")" + from + R"(", "type": "Input"})" + nodes +
           R"(], "connections": [)" + connections.substr(0, connections.size() - 2) + "]";
}

std::string flatGraph(int pairs) {
    std::string last;
    const std::string body = noiseLengthChain(pairs, "src", last);
    return "{" + body + R"(, "output": ")" + last + R"("})";
}

std::string compoundGraph(int repeat) {
    std::string last;
    const std::string inner = noiseLengthChain(1, "in", last);
    return R"({"nodes": [{"name": "src", "type": "Input"}, {"name": "c", "type": "Compound",
        "params": {"repeat": )" +
           std::to_string(repeat) + R"(, "definition": {"inputs": [{"name": "strands"}],
        "graph": {)" +
           inner + R"(, "output": ")" + last + R"("}}}}],
        "connections": [{"from": "src", "to": "c", "input": "strands"}], "output": "c"})";
}

// Runs the graph on the strands; with `fresh`, each run gets a new input object (arrays shared)
// under a new stamp, so every node runs again, inner ones included.
void runGraph(benchmark::State& state, const std::string& text, bool fresh) {
    const ThreadScope threads(state.range(0));
    GraphDocument document = parseGraphDocument(text);
    GraphInputs inputs;
    uint64_t stamp = 1;
    const std::string published = compoundInputName("strands");
    inputs.set(published, inputStrands(), stamp);
    EvalContext context;
    context.inputs = &inputs;
    benchmark::DoNotOptimize(document.graph.evaluateStrands(document.output, context));
    for (auto _ : state) {
        if (fresh)
            inputs.set(published, std::make_shared<const StrandSet>(*inputStrands()), ++stamp);
        benchmark::DoNotOptimize(document.graph.evaluateStrands(document.output, context));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStrands * kPoints));
}

void BM_FlatNoiseLength(benchmark::State& state) { runGraph(state, flatGraph(1), true); }
void BM_CompoundNoiseLength(benchmark::State& state) { runGraph(state, compoundGraph(1), true); }
void BM_FlatNoiseLengthCached(benchmark::State& state) { runGraph(state, flatGraph(1), false); }
void BM_CompoundNoiseLengthCached(benchmark::State& state) {
    runGraph(state, compoundGraph(1), false);
}
void BM_FlatNoiseLengthTimes4(benchmark::State& state) { runGraph(state, flatGraph(4), true); }
void BM_CompoundNoiseLengthRepeat4(benchmark::State& state) {
    runGraph(state, compoundGraph(4), true);
}

BENCHMARK(BM_FlatNoiseLength)->Apply(threadArgs);
BENCHMARK(BM_CompoundNoiseLength)->Apply(threadArgs);
BENCHMARK(BM_FlatNoiseLengthCached)->Apply(threadArgs);
BENCHMARK(BM_CompoundNoiseLengthCached)->Apply(threadArgs);
BENCHMARK(BM_FlatNoiseLengthTimes4)->Apply(threadArgs);
BENCHMARK(BM_CompoundNoiseLengthRepeat4)->Apply(threadArgs);

// ---- Binding onto a scalp ----

// A bumpy height field of 224 x 224 quads (100,352 triangles) over [0, 10]^2 with UVs (x, z) /
// 10; `phase` moves its bumps, `lift` raises it.
std::shared_ptr<const ScalpMesh> bumpyField(float phase, float lift) {
    constexpr int n = 224;
    std::vector<Vec3f> points;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            const float x = 10.0f * static_cast<float>(c) / n;
            const float z = 10.0f * static_cast<float>(r) / n;
            points.push_back({x, lift + 0.3f * std::sin(1.3f * x + phase) * std::cos(0.9f * z), z});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    const auto at = [&](int c, int r) { return r * (n + 1) + c; };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            triangles.push_back({at(c, r), at(c + 1, r + 1), at(c + 1, r)});
            triangles.push_back({at(c, r), at(c, r + 1), at(c + 1, r + 1)});
        }
    std::vector<ScalpMesh::Uv> uvs;
    for (const ScalpMesh::Triangle& t : triangles)
        for (const int32_t corner : t)
            uvs.push_back({points[static_cast<std::size_t>(corner)].x / 10.0f,
                           points[static_cast<std::size_t>(corner)].z / 10.0f});
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    mesh->setCornerUvs(std::move(uvs));
    return mesh;
}

// The file's scalp, this groom's scalp and 100,000 strands of 16 points rooted at random on the
// file's scalp, growing along its normal.
struct BindScene {
    std::shared_ptr<const ScalpMesh> file = bumpyField(0.0f, 0.0f);
    std::shared_ptr<const ScalpMesh> here = bumpyField(0.7f, 0.05f);
    std::shared_ptr<const StrandSet> strands;
    std::vector<Vec3f> roots;

    BindScene() {
        auto set = std::make_shared<StrandSet>();
        set->resetUniform(kBoundStrands, kPoints);
        std::vector<uint64_t>& ids = set->ids.mutate(set->arrayMutex);
        std::vector<StrandRoot>& locations = set->roots.mutate(set->arrayMutex);
        std::vector<Vec3f>& points = set->points.mutate(set->arrayMutex);
        roots.resize(kBoundStrands);
        const auto triangles = static_cast<uint64_t>(file->triangles().size());
        for (uint64_t i = 0; i < kBoundStrands; ++i) {
            const uint64_t h = hashMix(i + 17);
            ids[i] = h;
            const float u = unitFloat(hashMix(h + 1));
            const float v = unitFloat(hashMix(h + 2)) * (1.0f - u);
            locations[i] = {static_cast<int32_t>(h % triangles), u, v};
            roots[i] = file->positionAt(locations[i]);
            const Vec3f normal = file->normalAt(locations[i]);
            for (uint64_t j = 0; j < kPoints; ++j)
                points[i * kPoints + j] = roots[i] + normal * (0.02f * static_cast<float>(j));
        }
        strands = set;
        here->bvh();
    }

    static const BindScene& get() {
        static const BindScene scene;
        return scene;
    }
};

void runBinding(benchmark::State& state, bool uv) {
    const BindScene& scene = BindScene::get();
    const ThreadScope threads(state.range(0));
    const UvGrid grid(*scene.here);
    const BindContext context{scene.file.get(), uv, &grid, *scene.here};
    for (auto _ : state)
        benchmark::DoNotOptimize(bindStrands(scene.strands, context));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBoundStrands));
}

void BM_BindClosestPoint(benchmark::State& state) { runBinding(state, false); }
void BM_BindUv(benchmark::State& state) { runBinding(state, true); }

// Embree's closest points of the same roots on this groom's scalp, through the same parallel
// loop, answering the same record (position and normal).
void BM_EmbreeClosestRoots(benchmark::State& state) {
    const BindScene& scene = BindScene::get();
    const ThreadScope threads(state.range(0));
    const bench::EmbreeScene embree(bench::EmbreeDevice::get(threads.threads), *scene.here);
    std::vector<SurfacePoint> out(kBoundStrands);
    for (auto _ : state)
        parallelFor(
            0, kBoundStrands,
            [&](std::size_t i) {
                const Vec3f& p = scene.roots[i];
                RTCPointQueryContext query;
                rtcInitPointQueryContext(&query);
                RTCPointQuery point{p.x, p.y, p.z, 0.0f, std::numeric_limits<float>::infinity()};
                bench::EmbreeClosest closest{
                    scene.here.get(), std::numeric_limits<float>::max(), {}};
                rtcPointQuery(embree.scene, &point, &query, bench::embreeClosestTriangle, &closest);
                SurfacePoint s = closest.best;
                s.normal = scene.here->normalAt(s.location);
                out[i] = s;
            },
            256);
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBoundStrands));
}

// Our own closest points of the same roots, as the binding asks for them: what the binding
// adds to the queries.
void BM_ScalpClosestRoots(benchmark::State& state) {
    const BindScene& scene = BindScene::get();
    const ThreadScope threads(state.range(0));
    std::vector<SurfacePoint> out(kBoundStrands);
    for (auto _ : state)
        parallelFor(
            0, kBoundStrands,
            [&](std::size_t i) {
                out[i] = scene.here->closestPoint(scene.roots[i],
                                                  std::numeric_limits<float>::infinity());
            },
            256);
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBoundStrands));
}

BENCHMARK(BM_BindClosestPoint)->Apply(threadArgs);
BENCHMARK(BM_ScalpClosestRoots)->Apply(threadArgs);
BENCHMARK(BM_EmbreeClosestRoots)->Apply(threadArgs);
BENCHMARK(BM_BindUv)->Apply(threadArgs);

// ---- Reference memo hit ----

// A source node of the million bench strands, for the referenced groom's graph.
class BenchStrandsOp final : public Operator {
public:
    std::string typeName() const override { return "BenchStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return PortValue{inputStrands()};
    }
};

void BM_ReferenceMemoWorld(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    static const bool registered = [] {
        OperatorRegistry::instance().add("BenchStrands", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<BenchStrandsOp>(); });
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "velloran-nested-graphs-bench.groom";
    GroomFile groom;
    groom.graph = R"({"nodes": [{"name": "s", "type": "BenchStrands"}], "output": "s"})";
    writeGroomFile(path.string(), groom);
    ReferenceOp op;
    op.params().set("path", path.string());
    op.params().set("bind", std::string("world"));
    EvalContext context;
    benchmark::DoNotOptimize(op.evaluateAll(context, {}));
    for (auto _ : state)
        benchmark::DoNotOptimize(op.evaluateAll(context, {}));
    std::filesystem::remove(path);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStrands));
}

BENCHMARK(BM_ReferenceMemoWorld)->Apply(threadArgs);

} // namespace
} // namespace velloran
