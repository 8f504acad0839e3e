// Interpolate's binding of roots to guides on a 50k-triangle head-like scalp: candidate-grid
// lookups against nanoflann's 15-nearest queries over the same guide roots, a fresh bind with
// straight and with surface distances, and a rebind after one guide moved.
#include "allocationCounter.h"
#include "graph/ParamSet.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceGraph.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/CandidateGrid.h"
#include "operators/interpolate/buildBinding.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t rootCount = 1000000;
constexpr std::size_t guideCount = 10000;
constexpr std::size_t wanted = 15; // candidates + 1 for neighbors 3

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

class ThreadScope {
public:
    explicit ThreadScope(int64_t threads) { setThreadCount(static_cast<std::size_t>(threads)); }
    ~ThreadScope() { setThreadCount(0); }
};

// A point on the upper two thirds of a head-sized sphere, from two unit numbers.
Vec3f onHead(float u, float v) {
    const float polar = std::acos(1.0f - 1.3f * u);
    const float azimuth = 6.2831853f * v;
    return {9.0f * std::sin(polar) * std::cos(azimuth), 11.0f * std::cos(polar),
            10.0f * std::sin(polar) * std::sin(azimuth)};
}

// The head as a mesh of 125 x 200 quads (50k triangles) in (u, v), open at a tiny hole at the
// pole, and a location on it from two unit numbers.
class HeadMesh {
public:
    static constexpr int rowsU = 125;
    static constexpr int columnsV = 200;
    static constexpr float firstU = 0.002f;

    HeadMesh() {
        std::vector<Vec3f> points;
        for (int i = 0; i <= rowsU; ++i)
            for (int j = 0; j < columnsV; ++j)
                points.push_back(onHead(firstU + (1.0f - firstU) * float(i) / float(rowsU),
                                        float(j) / float(columnsV)));
        std::vector<ScalpMesh::Triangle> triangles;
        const auto at = [](int i, int j) { return i * columnsV + j % columnsV; };
        for (int i = 0; i < rowsU; ++i)
            for (int j = 0; j < columnsV; ++j) {
                triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        scalp = std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    }

    StrandRoot locationAt(float u, float v) const {
        const float x = std::clamp((u - firstU) / (1.0f - firstU), 0.0f, 0.999999f) * rowsU;
        const float y = std::clamp(v, 0.0f, 0.999999f) * columnsV;
        const int i = int(x), j = int(y);
        const float fu = x - float(i), fv = y - float(j);
        const int32_t quad = 2 * (i * columnsV + j);
        // The first triangle covers fu >= fv: (0, 0), (1, 0), (1, 1) in (fu, fv).
        if (fu >= fv)
            return {quad, fu - fv, fv};
        return {quad + 1, fu, fv - fu};
    }

    std::shared_ptr<const ScalpMesh> scalp;
};

struct Head {
    HeadMesh mesh;
    std::vector<Vec3f> roots;
    std::vector<StrandRoot> rootLocations;
    std::vector<Vec3f> guides;
    std::vector<StrandRoot> guideLocations;

    Head() {
        // Roots row by row, as a scatter over a scalp's triangles hands them out: each chunk
        // covers a small patch.
        const std::size_t rows = 1000;
        for (std::size_t i = 0; i < rootCount; ++i) {
            const float jitterU = unitFloat(hashCombine(i, uint64_t(1))) / float(rows);
            const float jitterV = unitFloat(hashCombine(i, uint64_t(2))) / float(rows);
            rootLocations.push_back(mesh.locationAt(float(i / rows) / float(rows) + jitterU,
                                                    float(i % rows) / float(rows) + jitterV));
            roots.push_back(mesh.scalp->positionAt(rootLocations.back()));
        }
        for (std::size_t g = 0; g < guideCount; ++g) {
            guideLocations.push_back(mesh.locationAt(unitFloat(hashCombine(g, uint64_t(3))),
                                                     unitFloat(hashCombine(g, uint64_t(4)))));
            guides.push_back(mesh.scalp->positionAt(guideLocations.back()));
        }
    }
    static const Head& get() {
        static const Head head;
        return head;
    }
    // The dataset interface nanoflann reads.
    std::size_t kdtree_get_point_count() const { return guides.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const {
        return d == 0 ? guides[i].x : d == 1 ? guides[i].y : guides[i].z;
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using GuideTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Head>,
                                                      Head, 3, uint32_t>;

// Straight distances only, or with the scalp's surface graph and followSurface on.
BindingInputs bindInputs(bool followSurface) {
    const Head& head = Head::get();
    ParamSet params;
    params.set("neighbors", 3LL);
    params.set("followSurface", followSurface);
    BindingInputs inputs;
    inputs.rootPositions = std::make_shared<const std::vector<Vec3f>>(head.roots);
    inputs.rootStates = std::make_shared<const std::vector<uint8_t>>(rootCount, uint8_t(2));
    inputs.guideRoots = head.guides;
    inputs.settings = interpolateBindSettings(params, guideCount, nullptr, followSurface);
    inputs.key = 1;
    if (followSurface) {
        inputs.surfaceGraph = sharedSurfaceGraph(*head.mesh.scalp);
        inputs.rootLocations = std::make_shared<const std::vector<StrandRoot>>(head.rootLocations);
        inputs.guideLocations = head.guideLocations;
    }
    return inputs;
}

void surfaceArgs(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1, 0}, {0, 1}})
        ->ArgNames({"threads", "followSurface"})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void BM_CandidateGridLookup(benchmark::State& state) {
    const Head& head = Head::get();
    const ThreadScope threads(state.range(0));
    const PointIndex index(head.guides);
    const CandidateGrid grid(
        head.guides, index, head.roots, [](std::size_t) { return true; }, wanted);
    std::vector<uint32_t> first(rootCount);
    for (auto _ : state)
        parallelFor(
            0, rootCount,
            [&](std::size_t i) {
                uint64_t ids[wanted];
                float d2[wanted];
                std::size_t n = 0;
                first[i] = grid.lookup(head.roots[i], ids, d2, n) ? uint32_t(ids[0]) : 0u;
            },
            256);
    benchmark::DoNotOptimize(first.data());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rootCount));
}

void BM_NanoflannNearest15(benchmark::State& state) {
    const Head& head = Head::get();
    const ThreadScope threads(state.range(0));
    const GuideTree tree(3, head, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    std::vector<uint32_t> first(rootCount);
    for (auto _ : state)
        parallelFor(
            0, rootCount,
            [&](std::size_t i) {
                uint32_t ids[wanted];
                float d2[wanted];
                const float p[3] = {head.roots[i].x, head.roots[i].y, head.roots[i].z};
                tree.knnSearch(p, wanted, ids, d2);
                first[i] = ids[0];
            },
            256);
    benchmark::DoNotOptimize(first.data());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rootCount));
}

void BM_FreshBind(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const BindingInputs inputs = bindInputs(state.range(1) != 0);
    buildBinding(inputs); // warm-up
    const uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildBinding(inputs));
    state.counters["allocationsPerRoot"] = double(bench::allocationCount() - allocationsBefore) /
                                           double(state.iterations() * rootCount);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rootCount));
}

// The same with surface distances on a graph that has no fronts cached yet, so every guide's
// front is spread anew.
void BM_FreshBindWithNewFronts(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    BindingInputs inputs = bindInputs(true);
    for (auto _ : state) {
        state.PauseTiming();
        inputs.surfaceGraph = std::make_shared<const SurfaceGraph>(*Head::get().mesh.scalp);
        state.ResumeTiming();
        benchmark::DoNotOptimize(buildBinding(inputs));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rootCount));
}

void BM_RebindAfterOneGuideMoved(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    BindingInputs inputs = bindInputs(state.range(1) != 0);
    inputs.previous = buildBinding(inputs);
    const std::size_t moved = guideCount / 2;
    if (state.range(1) != 0) {
        // Along the surface, so the guide keeps its location.
        StrandRoot& location = inputs.guideLocations[moved];
        location.u = std::min(location.u + 0.05f, 1.0f - location.v);
        inputs.guideRoots[moved] = Head::get().mesh.scalp->positionAt(location);
    } else {
        inputs.guideRoots[moved].x += 0.05f;
    }
    std::shared_ptr<const Binding> rebound;
    for (auto _ : state)
        benchmark::DoNotOptimize(rebound = buildBinding(inputs));
    std::size_t shared = 0;
    for (std::size_t c = 0; c < rebound->chunks.size(); ++c)
        shared += rebound->chunks[c] == inputs.previous->chunks[c] ? 1 : 0;
    state.counters["sharedChunks"] = double(shared) / double(rebound->chunks.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rootCount));
}

BENCHMARK(BM_CandidateGridLookup)->Apply(threadArgs);
BENCHMARK(BM_NanoflannNearest15)->Apply(threadArgs);
BENCHMARK(BM_FreshBind)->Apply(surfaceArgs);
BENCHMARK(BM_FreshBindWithNewFronts)->Apply(threadArgs);
BENCHMARK(BM_RebindAfterOneGuideMoved)->Apply(surfaceArgs);

} // namespace
} // namespace velloran
