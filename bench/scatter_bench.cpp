// The Scatter and Group nodes on a head-like scalp of 100k triangles with UVs, density set for
// 1M roots and 8 segments, at 1 thread and at all threads (argument 0); items are points. The
// relaxation's neighbour pass (a k-d tree over 1M root positions, the 13 nearest of each) runs
// beside nanoflann over the same points, k and threads.
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"
#include "nanoflannPoints.h"
#include "operators/scatter/neighbourLists.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

constexpr int rings = 224;
constexpr int segments = 224;
constexpr double wantedRoots = 1e6;
constexpr int64_t pointsPerStrand = 9;

// The upper half of an ellipsoid (a head's top) of rings x segments quads, UVs by angle.
std::shared_ptr<const ScalpMesh> headScalp() {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    std::vector<ScalpMesh::Uv> pointUvs;
    for (int r = 0; r <= rings; ++r) {
        const float polar = 0.5f * 3.14159265f * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float around = 2.0f * 3.14159265f * static_cast<float>(s) / segments;
            points.push_back({9.0f * std::sin(polar) * std::cos(around),
                              10.0f * std::sin(polar) * std::sin(around), 11.0f * std::cos(polar)});
            pointUvs.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / rings});
        }
    }
    const auto at = [](int r, int s) { return r * (segments + 1) + s; };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            triangles.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            triangles.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
    for (const ScalpMesh::Triangle& t : triangles)
        for (const int32_t corner : t)
            uvs.push_back(pointUvs[corner]);
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    mesh->setCornerUvs(std::move(uvs));
    return mesh;
}

const std::shared_ptr<const ScalpMesh>& scalp() {
    static const std::shared_ptr<const ScalpMesh> mesh = headScalp();
    return mesh;
}

double density() { return wantedRoots / scalp()->restArea(); }

struct ThreadScope {
    explicit ThreadScope(int64_t n) { setThreadCount(static_cast<std::size_t>(n)); }
    ~ThreadScope() { setThreadCount(0); }
};

std::unique_ptr<Operator> scatter(double randomness, bool grid = false) {
    auto op = OperatorRegistry::instance().create("Scatter");
    op->params().set("density", density());
    op->params().set("randomness", randomness);
    if (grid) {
        op->params().set("layout", std::string("uvGrid"));
        op->params().set("gridRows", 1000LL);
        op->params().set("gridColumns", 1000LL);
    }
    return op;
}

std::shared_ptr<const StrandSet> run(Operator& op, float previewDensity = 1.0f) {
    EvalContext context;
    context.density = previewDensity;
    const std::vector<PortValue> inputs{PortValue{scalp()}, PortValue{}};
    return sharedInput<StrandSet>(op.evaluate(context, inputs));
}

void countPoints(benchmark::State& state, uint64_t strands) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * strands) * pointsPerStrand);
    state.counters["strands"] = static_cast<double>(strands);
}

void BM_ScatterRandom(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const auto op = scatter(1.0);
    uint64_t strands = 0;
    for (auto _ : state)
        strands = run(*op)->strandCount();
    countPoints(state, strands);
}

// A fresh operator each time: no cache, the relaxation runs.
void BM_ScatterRelaxed(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    uint64_t strands = 0;
    for (auto _ : state) {
        const auto op = scatter(0.0);
        strands = run(*op)->strandCount();
    }
    countPoints(state, strands);
}

// Placement and blend both come from the caches.
void BM_ScatterBlendCached(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const auto op = scatter(0.5);
    run(*op);
    uint64_t strands = 0;
    for (auto _ : state)
        strands = run(*op)->strandCount();
    countPoints(state, strands);
}

void BM_ScatterPreview(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const auto op = scatter(1.0);
    uint64_t strands = 0;
    for (auto _ : state)
        strands = run(*op, 0.1f)->strandCount();
    countPoints(state, strands);
}

void BM_ScatterGrid(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const auto op = scatter(1.0, true);
    uint64_t strands = 0;
    for (auto _ : state)
        strands = run(*op)->strandCount();
    countPoints(state, strands);
}

const std::shared_ptr<const StrandSet>& scattered() {
    static const std::shared_ptr<const StrandSet> strands = run(*scatter(1.0));
    return strands;
}

// 2000 guides over the scalp in 4 groups, the second a child of the first.
std::shared_ptr<const GuideHierarchy> guideHierarchy() {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    for (uint32_t g = 1; g <= 4; ++g) {
        GuideGroup group;
        group.id = g;
        group.name = "g" + std::to_string(g);
        group.parent = g == 2 ? 1 : 0;
        hierarchy->groups.push_back(group);
    }
    const StrandSet& strands = *scattered();
    for (uint64_t k = 0; k < 2000; ++k) {
        HierarchyGuide guide;
        guide.id = k + 1;
        guide.group = static_cast<uint32_t>(k % 4) + 1;
        const Vec3f root = strands.strandPoints(k * 487)[0];
        guide.points = {root, root * 1.1f};
        hierarchy->guides.push_back(std::move(guide));
    }
    return hierarchy;
}

void runGroup(benchmark::State& state, const char* by) {
    const ThreadScope threads(state.range(0));
    const std::shared_ptr<const StrandSet>& strands = scattered();
    auto op = OperatorRegistry::instance().create("Group");
    op->params().set("by", std::string(by));
    op->params().set("radius", 6.0);
    op->params().set("guideGroup", std::string("g1 g3"));
    GraphInputs named;
    named.set("hierarchy", PortValue{guideHierarchy()}, 1);
    EvalContext context;
    context.inputs = &named;
    const std::vector<PortValue> inputs{PortValue{strands}};
    for (auto _ : state)
        benchmark::DoNotOptimize(op->evaluate(context, inputs));
    countPoints(state, strands->strandCount());
}

void BM_GroupSphere(benchmark::State& state) { runGroup(state, "sphere"); }
void BM_GroupGuideGroup(benchmark::State& state) { runGroup(state, "guideGroup"); }

// ---- the relaxation's neighbour pass against nanoflann ----

constexpr std::size_t neighbours = 13;

const std::vector<Vec3f>& rootPositions() {
    static const std::vector<Vec3f> positions = [] {
        const StrandSet& strands = *scattered();
        std::vector<Vec3f> out(strands.strandCount());
        for (uint64_t i = 0; i < out.size(); ++i)
            out[i] = strands.strandPoints(i)[0];
        return out;
    }();
    return positions;
}

void BM_NeighbourPass(benchmark::State& state) {
    const std::vector<Vec3f>& points = rootPositions();
    const ThreadScope threads(state.range(0));
    std::vector<uint32_t> lists;
    for (auto _ : state) {
        neighbourLists(points, neighbours, lists);
        benchmark::DoNotOptimize(lists.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

void BM_NanoflannNeighbourPass(benchmark::State& state) {
    const bench::NanoflannPoints cloud{rootPositions()};
    const ThreadScope threads(state.range(0));
    std::vector<uint32_t> lists(cloud.points.size() * neighbours);
    for (auto _ : state) {
        const bench::NanoflannPointTree tree(3, cloud,
                                             nanoflann::KDTreeSingleIndexAdaptorParams(10));
        parallelFor(
            0, cloud.points.size(),
            [&](std::size_t i) {
                uint32_t found[neighbours];
                float distances[neighbours];
                const Vec3f& p = cloud.points[i];
                const float q[3] = {p.x, p.y, p.z};
                const std::size_t count = tree.knnSearch(q, neighbours, found, distances);
                for (std::size_t k = 0; k < neighbours; ++k)
                    lists[i * neighbours + k] = k < count ? found[k] : static_cast<uint32_t>(i);
            },
            256);
        benchmark::DoNotOptimize(lists.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cloud.points.size()));
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

void oneRunThreadArgs(benchmark::internal::Benchmark* b) {
    threadArgs(b);
    b->Iterations(1);
}

} // namespace
} // namespace velloran

BENCHMARK(velloran::BM_ScatterRandom)->Apply(velloran::threadArgs);
BENCHMARK(velloran::BM_ScatterRelaxed)->Apply(velloran::oneRunThreadArgs);
BENCHMARK(velloran::BM_ScatterBlendCached)->Apply(velloran::threadArgs);
BENCHMARK(velloran::BM_ScatterPreview)->Apply(velloran::threadArgs);
BENCHMARK(velloran::BM_ScatterGrid)->Apply(velloran::threadArgs);
BENCHMARK(velloran::BM_GroupSphere)->Apply(velloran::threadArgs);
BENCHMARK(velloran::BM_GroupGuideGroup)->Apply(velloran::threadArgs);
BENCHMARK(velloran::BM_NeighbourPass)->Apply(velloran::threadArgs);
BENCHMARK(velloran::BM_NanoflannNeighbourPass)->Apply(velloran::threadArgs);
