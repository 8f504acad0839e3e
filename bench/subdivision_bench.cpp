// Catmull-Clark subdivision plans and their per-frame refinement against OpenSubdiv 3.5 on the
// same cages: a closed torus and an open sheet of 100,000 quads each, stored for us as 200,000
// triangles with polygon counts of 2 and handed to OpenSubdiv as quads. Before any timing the
// refined points of both are matched point to point at every level. Cases run at 1 thread and
// at all threads (argument 0); OpenSubdiv's topology refinement and primvar refiner are serial.
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/stencilTable.h>
#include <opensubdiv/far/stencilTableFactory.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/osd/bufferDescriptor.h>
#include <opensubdiv/osd/cpuEvaluator.h>
#include <opensubdiv/osd/ompEvaluator.h>

#include <malloc.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace velloran {
namespace {

using namespace OpenSubdiv;
using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;

// Builds the same two cages for both libraries, checks that their refined points agree, then times
// plan building, point refinement and root location mapping. Cages, OpenSubdiv refiners and check
// results are each made on first use and kept in function statics, so cases share them. A
// comparison case first calls matched, which also builds what it needs, and returns before its
// loop if the check failed. Then it sets the thread count, if it has one, and hands its work to
// timeWarm.
constexpr int kAround = 500; // quads around the long way
constexpr int kAcross = 200; // quads across
constexpr std::size_t kRootCount = 1000000;

// Large blocks stay in the heap between iterations: a fresh mapping per iteration would time the
// page faults of this machine (which cost more than the work) for every library alike.
const bool kHeapKept = [] {
    // Two settings are needed: this one stops malloc from giving large blocks their own mapping,
    // which free would return to the system, and the next keeps up to 1 GiB of free space at the
    // top of the heap. Both run during static initialisation, before main.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// The values double as the first benchmark argument, shown under the name "sheet": 0 is the torus
// and 1 the sheet.
enum CageKind : int64_t { Torus = 0, Sheet = 1 };

// One cage in both forms: our scalp mesh and OpenSubdiv's quads.
struct Cage {
    // Holds the points of both forms; the quads index into the same array, so vertex numbers agree
    // between the libraries.
    std::shared_ptr<const ScalpMesh> scalp;
    std::vector<int> quadSizes;
    std::vector<int> quadIndices;

    explicit Cage(CageKind kind) {
        const bool closed = kind == Torus;
        // The torus reuses its first row and column to close up, giving 200 * 500 = 100,000
        // points. The sheet needs one more of each, 201 * 501 = 100,701 points, for the same
        // 100,000 quads.
        const int rows = closed ? kAcross : kAcross + 1;
        const int columns = closed ? kAround : kAround + 1;
        std::vector<Vec3f> points;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                const double a = 2 * std::numbers::pi * i / kAround;
                const double b = 2 * std::numbers::pi * j / kAcross;
                // The torus has a ring radius of 1 and a tube radius of 0.3. The sheet is 2.5 by 1
                // with square cells of 0.005 in plan and gentle waves in z.
                if (closed)
                    points.push_back({static_cast<float>((1.0 + 0.3 * std::cos(b)) * std::cos(a)),
                                      static_cast<float>((1.0 + 0.3 * std::cos(b)) * std::sin(a)),
                                      static_cast<float>(0.3 * std::sin(b))});
                else
                    points.push_back({static_cast<float>(i) / kAcross,
                                      static_cast<float>(j) / kAcross,
                                      static_cast<float>(0.05 * std::sin(a) * std::cos(b))});
            }
        // Wraps past the last row or column, which closes the torus: at(500, 0) is 500 % 500 = 0.
        // On the sheet the largest indices are 500 and 200, below 501 and 201, so nothing wraps.
        const auto at = [&](int i, int j) { return (j % rows) * columns + (i % columns); };
        std::vector<ScalpMesh::Triangle> triangles;
        for (int j = 0; j < kAcross; ++j)
            for (int i = 0; i < kAround; ++i) {
                // Corners go round the quad, and both triangles share the diagonal from q[0] to
                // q[2] and keep that winding. The first torus quad is 0, 1, 501, 500 and becomes
                // (0, 1, 501) and (0, 501, 500).
                const int q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                triangles.push_back({q[0], q[1], q[2]});
                triangles.push_back({q[0], q[2], q[3]});
                quadSizes.push_back(4);
                quadIndices.insert(quadIndices.end(), q, q + 4);
            }
        auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
        // Each polygon takes the next two triangles, so the pairs must be pushed one after the
        // other as above. This is done before the mesh is stored as const.
        mesh->setPolygons(std::vector<int32_t>(quadSizes.size(), 2));
        scalp = std::move(mesh);
    }

    static const Cage& get(int64_t kind) {
        // The first call builds both cages, whichever is asked for. The references stay valid
        // until the program exits.
        static const Cage torus(Torus);
        static const Cage sheet(Sheet);
        return kind == Torus ? torus : sheet;
    }

    // Creates a new refiner on each call, owned by the caller, so that this function can itself be
    // timed; Peer keeps one for the other cases.
    std::unique_ptr<Far::TopologyRefiner> refiner(int levels) const {
        Far::TopologyDescriptor descriptor;
        descriptor.numVertices = static_cast<int>(scalp->points().size());
        descriptor.numFaces = static_cast<int>(quadSizes.size());
        // The descriptor only points at the cage's vectors, which therefore have to outlive the
        // Create call.
        descriptor.numVertsPerFace = quadSizes.data();
        descriptor.vertIndicesPerFace = quadIndices.data();
        Sdc::Options options;
        // Keeps border edges and corners sharp. This matters on the sheet alone, since the torus
        // has no border, and the point check there depends on both libraries treating the border
        // alike.
        options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
        std::unique_ptr<Far::TopologyRefiner> r(
            Factory::Create(descriptor, Factory::Options(Sdc::SCHEME_CATMARK, options)));
        r->RefineUniform(Far::TopologyRefiner::UniformOptions(levels));
        return r;
    }
};

// The vertex type OpenSubdiv's primvar refiner interpolates.
struct OsdPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // The refiner clears a target point before adding its weighted sources, so values left by an
    // earlier run do not leak into the next one.
    void Clear() { x = y = z = 0.0f; }
    void AddWithWeight(const OsdPoint& p, float w) {
        x += w * p.x;
        y += w * p.y;
        z += w * p.z;
    }
};

// OpenSubdiv's refined points of the finest level, interpolated level by level into `all`
// (every level's vertices one after another); returns the first of the finest level.
std::size_t interpolateLevels(const Far::TopologyRefiner& refiner,
                              const Far::PrimvarRefiner& primvar, std::vector<OsdPoint>& all) {
    // Expects the cage points at the front and room for every level. For the torus at 2 levels the
    // targets start at 100,000 and 500,000, and 500,000 is returned. The cage points are only
    // read, so the same buffer can be refined again and again.
    OsdPoint* src = all.data();
    for (int level = 1; level <= refiner.GetMaxLevel(); ++level) {
        OsdPoint* dst = src + refiner.GetLevel(level - 1).GetNumVertices();
        primvar.Interpolate(level, src, dst);
        src = dst;
    }
    return static_cast<std::size_t>(src - all.data());
}

std::vector<OsdPoint> osdCagePoints(const ScalpMesh& scalp, const Far::TopologyRefiner& refiner) {
    // Reserves room for all levels together and fills only the cage; the rest is written by
    // interpolateLevels.
    std::vector<OsdPoint> all(static_cast<std::size_t>(refiner.GetNumVerticesTotal()));
    for (std::size_t i = 0; i < scalp.points().size(); ++i)
        all[i] = {scalp.points()[i].x, scalp.points()[i].y, scalp.points()[i].z};
    return all;
}

// OpenSubdiv's refiner of one cage and level with its primvar refiner and, built on first use,
// its cage-to-finest stencil table; made once per run, outside every timed loop.
struct Peer {
    // The primvar refiner keeps a reference to this object, so it must be declared first: members
    // are destroyed in reverse order, and the object behind the pointer stays put if the Peer
    // moves.
    std::unique_ptr<Far::TopologyRefiner> refiner;
    std::unique_ptr<Far::PrimvarRefiner> primvar;
    std::unique_ptr<const Far::StencilTable> stencils;

    static Peer& get(int64_t kind, int levels) {
        static std::map<std::pair<int64_t, int>, Peer> peers;
        // Creates an empty Peer for a new key, and the null refiner then marks it as still to be
        // filled. Entries of a std::map do not move, so earlier references survive later
        // insertions.
        Peer& peer = peers[{kind, levels}];
        if (!peer.refiner) {
            peer.refiner = Cage::get(kind).refiner(levels);
            peer.primvar = std::make_unique<Far::PrimvarRefiner>(*peer.refiner);
        }
        return peer;
    }

    const Far::StencilTable& stencilTable() {
        // The table is slow to build, so it is made only when a stencil case asks for it and then
        // kept.
        if (!stencils) {
            Far::StencilTableFactory::Options options;
            // Leaves out the stencils of the levels in between, so the table's rows are the finest
            // points only.
            options.generateIntermediateLevels = false;
            // The evaluators are given an offset array, which the table would otherwise not
            // contain.
            options.generateOffsets = true;
            stencils.reset(Far::StencilTableFactory::Create(*refiner, options));
        }
        return *stencils;
    }
};

// Empty when our refined points and OpenSubdiv's are the same set within 1e-5, else the reason.
std::string mismatch(int64_t kind, int levels) {
    static std::map<std::pair<int64_t, int>, std::string> checked;
    const auto key = std::make_pair(kind, levels);
    // An empty string is a result too, so the lookup tests for the key and not for the text. Each
    // cage and level is compared once, and a failure is remembered as well.
    if (const auto it = checked.find(key); it != checked.end())
        return it->second;
    const Cage& cage = Cage::get(kind);
    const std::vector<Vec3f> ours =
        SubdivisionPlan::build(*cage.scalp, levels)->refinePoints(cage.scalp->points());
    const Peer& peer = Peer::get(kind, levels);
    std::vector<OsdPoint> all = osdCagePoints(*cage.scalp, *peer.refiner);
    const std::size_t first = interpolateLevels(*peer.refiner, *peer.primvar, all);
    std::vector<Vec3f> theirs;
    // Skips the cage and the levels in between, which lie before first.
    for (std::size_t i = first; i < all.size(); ++i)
        theirs.push_back({all[i].x, all[i].y, all[i].z});
    std::string reason;
    if (ours.size() != theirs.size()) {
        reason = "point counts differ: " + std::to_string(ours.size()) + " vs " +
                 std::to_string(theirs.size());
    } else {
        // The libraries may number their refined points differently, so each of ours is paired
        // with the nearest of theirs instead of the one at the same index.
        const PointIndex index(theirs);
        std::vector<std::size_t> nearest(ours.size());
        // Bytes and not vector<bool>, whose packed bits could not be written from several threads
        // at once.
        std::vector<uint8_t> close(ours.size());
        parallelFor(
            0, ours.size(),
            [&](std::size_t i) {
                float d2 = 0.0f;
                nearest[i] = index.nearest(ours[i], &d2);
                // The distance is squared, so the bound is 1e-5 * 1e-5 = 1e-10.
                close[i] = d2 <= 1e-10f;
            },
            4096);
        // Counts how often each peer point is taken. With equal totals, every point within reach
        // and no peer point taken twice, the pairing is one to one. The pass is serial because the
        // counts are shared, and it stops at the first failure.
        std::vector<uint8_t> used(theirs.size(), 0);
        for (std::size_t i = 0; i < ours.size() && reason.empty(); ++i)
            if (!close[i] || used[nearest[i]]++)
                reason = "refined point " + std::to_string(i) + " has no counterpart";
    }
    checked[key] = reason;
    return reason;
}

// Marks the case as failed on a mismatch; the caller must then return without entering the timing
// loop. Called before the thread count is set, so the check runs at the default count.
bool matched(benchmark::State& state, int64_t kind, int levels) {
    const std::string reason = mismatch(kind, levels);
    if (!reason.empty())
        state.SkipWithError(reason.c_str());
    return reason.empty();
}

// Runs f once untimed, so that every case, ours and the peers', starts on a warm heap instead of
// paying the process's first page faults, then times it.
template <class F>
void timeWarm(benchmark::State& state, const F& f) {
    f();
    for (auto _ : state)
        f();
}

// Sets the thread count for the lifetime of a named local and puts it back to 0 on every way out
// of the case.
struct ThreadScope {
    explicit ThreadScope(int64_t n) { setThreadCount(static_cast<std::size_t>(n)); }
    ~ThreadScope() { setThreadCount(0); }
};

// Registers 12 cases: two cages, three levels, two thread settings. Wall time is used because the
// calling thread's CPU time would miss the work of the others.
void cageLevelThreadArgs(benchmark::internal::Benchmark* b) {
    for (const int64_t kind : {Torus, Sheet})
        for (const int64_t levels : {1, 2, 3})
            for (const int64_t threads : {1, 0})
                b->Args({kind, levels, threads});
    b->ArgNames({"sheet", "levels", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

// OpenSubdiv's factory takes tens of seconds for the level-3 stencil table of these cages, so
// the stencil comparison stops at level 2.
void stencilArgs(benchmark::internal::Benchmark* b, bool withAllThreads) {
    // Gives 8 cases with all threads and 4 without, for an evaluator that runs serially.
    for (const int64_t kind : {Torus, Sheet})
        for (const int64_t levels : {1, 2})
            for (const int64_t threads : {int64_t{1}, int64_t{0}})
                if (threads == 1 || withAllThreads)
                    b->Args({kind, levels, threads});
    b->ArgNames({"sheet", "levels", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

// For the serial OpenSubdiv cases, which do not read the third argument; it is fixed at 1 so their
// names line up with ours.
void cageLevelArgs(benchmark::internal::Benchmark* b) {
    for (const int64_t kind : {Torus, Sheet})
        for (const int64_t levels : {1, 2, 3})
            b->Args({kind, levels, 1});
    b->ArgNames({"sheet", "levels", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

// ---- plan build vs topology refinement ----

void BM_PlanBuild(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(1));
    if (!matched(state, state.range(0), levels))
        return;
    const Cage& cage = Cage::get(state.range(0));
    const ThreadScope threads(state.range(2));
    // Calls build in each round, so the whole construction is timed, and the release of the
    // dropped result with it.
    timeWarm(state, [&] { benchmark::DoNotOptimize(SubdivisionPlan::build(*cage.scalp, levels)); });
}

void BM_OsdTopologyRefiner(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(1));
    if (!matched(state, state.range(0), levels))
        return;
    const Cage& cage = Cage::get(state.range(0));
    timeWarm(state, [&] { benchmark::DoNotOptimize(cage.refiner(levels)); });
}

// ---- per frame: refining the points ----

void BM_RefinePoints(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(1));
    if (!matched(state, state.range(0), levels))
        return;
    const Cage& cage = Cage::get(state.range(0));
    // The plan is obtained before the loop, leaving only the refinement of the points in the
    // measurement, as it would be for a cage that moves while its topology stays.
    const auto plan = SubdivisionPlan::of(*cage.scalp, levels);
    const ThreadScope threads(state.range(2));
    timeWarm(state, [&] { benchmark::DoNotOptimize(plan->refinePoints(cage.scalp->points())); });
}

void BM_OsdPrimvarRefiner(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(1));
    if (!matched(state, state.range(0), levels))
        return;
    const Peer& peer = Peer::get(state.range(0), levels);
    // Allocated once; every round overwrites the refined levels in place.
    std::vector<OsdPoint> all = osdCagePoints(*Cage::get(state.range(0)).scalp, *peer.refiner);
    timeWarm(state, [&] {
        benchmark::DoNotOptimize(interpolateLevels(*peer.refiner, *peer.primvar, all));
    });
}

// A precomputed cage-to-finest stencil table, evaluated by the CPU or the OpenMP evaluator.
template <bool parallel>
void osdStencils(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(1));
    if (!matched(state, state.range(0), levels))
        return;
    const Cage& cage = Cage::get(state.range(0));
    // The first request for this cage and level builds the table here, outside the timing.
    const Far::StencilTable* table = &Peer::get(state.range(0), levels).stencilTable();
    std::vector<float> src;
    for (const Vec3f& p : cage.scalp->points())
        src.insert(src.end(), {p.x, p.y, p.z});
    std::vector<float> dst(3 * static_cast<std::size_t>(table->GetNumStencils()));
    // Offset 0, three values per point and a stride of three: tightly packed x, y, z, used for
    // source and target alike.
    const Osd::BufferDescriptor desc(0, 3, 3);
    const int threads =
        state.range(2) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(2));
    // The OpenMP evaluator has a thread setting of its own, which setThreadCount is not used for
    // here.
    if (parallel)
        Osd::OmpEvaluator::SetNumThreads(threads);
    timeWarm(state, [&] {
        using Eval = bool (*)(const float*, const Osd::BufferDescriptor&, float*,
                              const Osd::BufferDescriptor&, const int*, const int*, const int*,
                              const float*, int, int);
        // The cast picks the overload that takes raw arrays; both evaluators offer it with the
        // same signature, so one call below serves either.
        const Eval eval = parallel ? Eval(&Osd::OmpEvaluator::EvalStencils)
                                   : Eval(&Osd::CpuEvaluator::EvalStencils);
        // Point i sums as many weighted cage points as its size says, starting at its offset in
        // the index and weight arrays. The range from 0 to the stencil count covers the whole
        // finest level.
        eval(src.data(), desc, dst.data(), desc, &table->GetSizes()[0], &table->GetOffsets()[0],
             &table->GetControlIndices()[0], &table->GetWeights()[0], 0, table->GetNumStencils());
        benchmark::DoNotOptimize(dst.data());
    });
}

void BM_OsdStencilsCpu(benchmark::State& state) { osdStencils<false>(state); }
void BM_OsdStencilsOpenMp(benchmark::State& state) { osdStencils<true>(state); }

// ---- location maps, 1M roots ----

template <bool down>
void locations(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(1));
    const Cage& cage = Cage::get(state.range(0));
    const auto plan = SubdivisionPlan::of(*cage.scalp, levels);
    // Roots must lie on the mesh they are mapped from, so the triangle count comes from the cage
    // or from the plan.
    const std::size_t triangles = down ? cage.scalp->triangles().size() : plan->triangles.size();
    std::vector<StrandRoot> roots(kRootCount), out(kRootCount);
    for (std::size_t i = 0; i < kRootCount; ++i) {
        // Scaling v by 1 - u keeps each root inside its triangle. For i = 1, u = 0.919 and v =
        // 0.729 * 0.081, about 0.059, so u + v stays below 1.
        const float u = static_cast<float>((i * 7919) % 1000) / 1000.0f;
        const float v = static_cast<float>((i * 104729) % 1000) / 1000.0f * (1.0f - u);
        // The multiplier scatters consecutive roots over the mesh, so lookups do not run through
        // memory in order: with 200,000 triangles, root 1 falls on 35,761. The product is taken in
        // std::size_t and stays below 2.7e15.
        roots[i] = {static_cast<int32_t>((i * 2654435761u) % triangles), u, v};
    }
    const ThreadScope threads(state.range(2));
    timeWarm(state, [&] {
        parallelFor(
            0, kRootCount,
            [&](std::size_t i) {
                out[i] = down ? plan->refinedLocation(roots[i]) : plan->baseLocation(roots[i]);
            },
            4096);
    });
    // Reports roots per second; the warm-up run is not among the counted iterations.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRootCount));
}

void BM_RefinedLocation(benchmark::State& state) { locations<true>(state); }
void BM_BaseLocation(benchmark::State& state) { locations<false>(state); }

BENCHMARK(BM_PlanBuild)->Apply(cageLevelThreadArgs);
BENCHMARK(BM_OsdTopologyRefiner)->Apply(cageLevelArgs);
BENCHMARK(BM_RefinePoints)->Apply(cageLevelThreadArgs);
BENCHMARK(BM_OsdPrimvarRefiner)->Apply(cageLevelArgs);
// Apply accepts a function of the benchmark alone, so the lambda supplies the second argument.
BENCHMARK(BM_OsdStencilsCpu)->Apply([](benchmark::internal::Benchmark* b) {
    stencilArgs(b, false);
});
BENCHMARK(BM_OsdStencilsOpenMp)->Apply([](benchmark::internal::Benchmark* b) {
    stencilArgs(b, true);
});
BENCHMARK(BM_RefinedLocation)->Apply(cageLevelThreadArgs);
BENCHMARK(BM_BaseLocation)->Apply(cageLevelThreadArgs);

} // namespace
} // namespace velloran
