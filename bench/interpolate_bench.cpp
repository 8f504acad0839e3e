// Interpolate on a 50k-triangle head-like scalp. Its binding of roots to guides: candidate-grid
// lookups against nanoflann's 15-nearest queries over the same guide roots, a fresh bind with
// straight and with surface distances, and a rebind after one guide moved. Its evaluation of 1M
// strands of 16 points from 10k guides: fresh, with the binding found in its list (with and
// without clearance), incremental after one guide was reshaped and after one guide root moved,
// each in bytes moved per second beside a plain parallel memcpy of as many bytes. The clearance
// alone: keepClearance over 100k strands combed onto the skin or standing on it.
#include "ThreadScope.h"
#include "allocationCounter.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/ParamSet.h"
#include "graph/StrandChanges.h"
#include "guides/GuideSet.h"
#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceGraph.h"
#include "operatorBench.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/CandidateGrid.h"
#include "operators/interpolate/InterpolateOp.h"
#include "operators/interpolate/ScalpClearance.h"
#include "operators/interpolate/buildBinding.h"
#include "operators/interpolate/keepClearance.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace velloran {
namespace {

using bench::ThreadScope;

constexpr std::size_t rootCount = 1000000;
constexpr std::size_t guideCount = 10000;
constexpr std::size_t wanted = 15; // candidates + 1 for neighbors 3

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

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

// --- Evaluation ---

constexpr std::size_t strandPoints = 16;
constexpr std::size_t guidePoints = 8;

// A guide standing on the head along its normal, bent sideways by `bend`.
std::vector<Vec3f> guideShape(const Vec3f& root, const Vec3f& normal, float bend) {
    std::vector<Vec3f> points;
    for (std::size_t k = 0; k < guidePoints; ++k) {
        const float t = float(k) / float(guidePoints - 1);
        points.push_back(root + normal * (2.0f * t) + Vec3f{bend * t * t, 0.0f, 0.0f});
    }
    return points;
}

// The strands on the head's roots, the guides on its guide roots (a second layout with one guide
// reshaped), and the bytes one evaluation reads and writes: 24 per point (in and out), 6 per
// binding entry and 9 per strand.
struct Grooming {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const GuideSet> guides;
    std::shared_ptr<const GuideSet> reshaped;
    uint64_t bytes = 0;

    Grooming() {
        const Head& head = Head::get();
        scalp = head.mesh.scalp;
        auto set = std::make_shared<StrandSet>();
        std::vector<Vec3f> points(strandPoints);
        for (std::size_t i = 0; i < rootCount; ++i) {
            const Vec3f normal = scalp->normalAt(head.rootLocations[i]);
            for (std::size_t k = 0; k < strandPoints; ++k)
                points[k] = head.roots[i] + normal * (0.1f * float(k));
            set->addStrand(i + 1, points, {}, head.rootLocations[i]);
        }
        strands = set;
        auto layout = std::make_shared<GuideSet>();
        for (std::size_t g = 0; g < guideCount; ++g) {
            const Vec3f normal = scalp->normalAt(head.guideLocations[g]);
            layout->addGuide(g + 1, guideShape(head.guides[g], normal, 0.5f)).root =
                head.guideLocations[g];
        }
        guides = layout;
        auto other = std::make_shared<GuideSet>(*layout);
        Guide& moved = other->guides[guideCount / 2];
        moved.points = guideShape(head.guides[guideCount / 2], scalp->normalAt(moved.root), -0.5f);
        reshaped = other;

        auto op = node(false);
        EvalContext context;
        op->evaluate(context, inputs(guides));
        const Binding& binding = *dynamic_cast<InterpolateOp&>(*op).memoCopy().binding;
        uint64_t entries = 0;
        for (const auto& chunk : binding.chunks)
            entries += chunk->offsets.back();
        bytes = 24 * rootCount * strandPoints + 6 * entries + 9 * rootCount;
    }

    static const Grooming& get() {
        static const Grooming grooming;
        return grooming;
    }

    std::vector<PortValue> inputs(const std::shared_ptr<const GuideSet>& layout) const {
        return {PortValue{strands}, PortValue{layout}, PortValue{scalp}};
    }

    static std::unique_ptr<Operator> node(bool keepClearance) {
        return bench::configuredNode("Interpolate",
                                     {{"neighbors", 3LL}, {"keepClearance", keepClearance}});
    }
};

void evaluationArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

void clearanceArgs(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1, 0}, {0, 1}})
        ->ArgNames({"threads", "keepClearance"})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void reportBytes(benchmark::State& state, uint64_t bytes, uint64_t allocationsBefore) {
    bench::reportPointsAndAllocations(state, rootCount * strandPoints, allocationsBefore);
    state.counters["allocs/strand"] = state.counters["allocs/iter"] / double(rootCount);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// (a) A new node each time: the binding is built afresh.
void BM_InterpolateFresh(benchmark::State& state) {
    const Grooming& groom = Grooming::get();
    const ThreadScope threads(state.range(0));
    const std::vector<PortValue> inputs = groom.inputs(groom.guides);
    const uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        auto op = Grooming::node(false);
        EvalContext context;
        benchmark::DoNotOptimize(op->evaluate(context, inputs));
    }
    reportBytes(state, groom.bytes, allocationsBefore);
}

// (b) The same node again: the binding is found in its list and only the strands are shaped.
void BM_InterpolateReevaluate(benchmark::State& state) {
    const Grooming& groom = Grooming::get();
    const ThreadScope threads(state.range(0));
    const std::vector<PortValue> inputs = groom.inputs(groom.guides);
    auto op = Grooming::node(state.range(1) != 0);
    EvalContext context;
    op->evaluate(context, inputs); // warm-up: binding, scratch, distance field
    const uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(op->evaluate(context, inputs));
    reportBytes(state, groom.bytes, allocationsBefore);
}

// (c) One guide reshaped back and forth: only its strands are shaped again.
void BM_InterpolateIncrementalReshape(benchmark::State& state) {
    const Grooming& groom = Grooming::get();
    const ThreadScope threads(state.range(0));
    auto op = Grooming::node(false);
    EvalContext context;
    PortValue last = op->evaluate(context, groom.inputs(groom.guides));
    const std::vector<PortValue> layouts[2] = {groom.inputs(groom.reshaped),
                                               groom.inputs(groom.guides)};
    std::size_t turn = 0;
    uint64_t reshaped = 0;
    bool incremental = true;
    for (auto _ : state) {
        // Handed over as the graph hands it: the points are taken, not copied.
        IncrementalInput record;
        record.previous = std::move(last);
        record.ownsPrevious = true;
        PortValue next;
        StrandChanges changes;
        incremental =
            op->evaluateIncremental(context, layouts[turn], record, next, changes) && incremental;
        reshaped += changes.all ? rootCount : changes.strands.size();
        last = std::move(next);
        turn = 1 - turn;
    }
    state.counters["incremental"] = incremental ? 1.0 : 0.0;
    state.counters["strands/iter"] = double(reshaped) / double(state.iterations());
}

// (d) One guide root moved a little further each time: the chunks near it are bound again.
void BM_InterpolateMovedGuideRoot(benchmark::State& state) {
    const Grooming& groom = Grooming::get();
    const ThreadScope threads(state.range(0));
    auto op = Grooming::node(false);
    EvalContext context;
    op->evaluate(context, groom.inputs(groom.guides));
    auto layout = std::make_shared<GuideSet>(*groom.guides);
    const uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        state.PauseTiming();
        layout = std::make_shared<GuideSet>(*layout);
        StrandRoot& moved = layout->guides[guideCount / 2].root;
        moved.u = std::fmod(moved.u + 0.01f, 1.0f - moved.v);
        state.ResumeTiming();
        benchmark::DoNotOptimize(op->evaluate(context, groom.inputs(layout)));
    }
    reportBytes(state, groom.bytes, allocationsBefore);
}

// Strands on the head for the clearance alone: the first 100k roots (a band of neighbours, as a
// dab's strands are), 16 points 0.15 apart. Combed
// (Arg 0): leaving the skin at up to 0.5 rad and bending 0.05 rad a point toward it, so that
// most strands graze or sink into the skin and are lifted. Standing (Arg 1): leaving it at 0.3
// to 1.2 rad, bending 0.02 rad a point, so that few points are lifted and most are cleared by
// the field's samples or bounds.
struct ClearanceStrands {
    static constexpr std::size_t count = rootCount / 10;
    static constexpr std::size_t points = 16;
    ScalpClearance clearance;
    std::vector<Vec3f> shaped;
    std::vector<StrandRoot> locations;

    ClearanceStrands(float firstAngle, float angleRange, float bend)
        : clearance(buildClearance(Head::get().mesh.scalp)) {
        const Head& head = Head::get();
        const ScalpMesh& scalp = *head.mesh.scalp;
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3f normal = scalp.normalAt(head.rootLocations[i]);
            const Vec3f side = cross(normal, Vec3f{0.0f, 1.0f, 0.0f});
            const Vec3f down = normalized(
                cross(lengthSquared(side) > 1e-6f ? side : Vec3f{1.0f, 0.0f, 0.0f}, normal));
            float angle = firstAngle + angleRange * unitFloat(hashCombine(i, uint64_t(5)));
            Vec3f p = head.roots[i];
            for (std::size_t k = 0; k < points; ++k) {
                shaped.push_back(p);
                p += (down * std::cos(angle) + normal * std::sin(angle)) * 0.15f;
                angle -= bend;
            }
            locations.push_back(head.rootLocations[i]);
        }
    }

    static const ClearanceStrands& get(bool standing) {
        static const ClearanceStrands combed(-0.1f, 0.6f, 0.05f);
        static const ClearanceStrands upright(0.3f, 0.9f, 0.02f);
        return standing ? upright : combed;
    }
};

// keepClearance over the strands, each copied from its shaped points first.
void BM_KeepClearance(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const ClearanceStrands& strands = ClearanceStrands::get(state.range(1) != 0);
    const std::size_t count = strands.locations.size();
    std::vector<Vec3f> out(strands.shaped.size());
    const auto marchAll = [&] {
        parallelFor(
            0, count,
            [&](std::size_t i) {
                const std::size_t first = i * ClearanceStrands::points;
                std::copy_n(strands.shaped.data() + first, ClearanceStrands::points,
                            out.data() + first);
                keepClearance(strands.clearance, out.data() + first, ClearanceStrands::points,
                              strands.locations[i], 1.0f);
            },
            256);
    };
    marchAll(); // warm-up: the field's tiles, blocks and samples
    for (auto _ : state) {
        marchAll();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

void keepClearanceArgs(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1, 0}, {0, 1}})
        ->ArgNames({"threads", "standing"})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// The peer: a plain parallel memcpy moving as many bytes (half read, half written).
void BM_ParallelMemcpy(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const uint64_t bytes = Grooming::get().bytes;
    const std::size_t half = bytes / 2;
    const std::vector<char> from(half, 1);
    std::vector<char> to(half);
    constexpr std::size_t block = std::size_t(1) << 20;
    const std::size_t blocks = (half + block - 1) / block;
    for (auto _ : state) {
        parallelFor(
            0, blocks,
            [&](std::size_t b) {
                const std::size_t first = b * block;
                std::memcpy(to.data() + first, from.data() + first, std::min(block, half - first));
            },
            1);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * half));
}

BENCHMARK(BM_InterpolateFresh)->Apply(evaluationArgs);
BENCHMARK(BM_InterpolateReevaluate)->Apply(clearanceArgs);
BENCHMARK(BM_InterpolateIncrementalReshape)->Apply(evaluationArgs);
BENCHMARK(BM_InterpolateMovedGuideRoot)->Apply(evaluationArgs);
BENCHMARK(BM_ParallelMemcpy)->Apply(evaluationArgs);
BENCHMARK(BM_KeepClearance)->Apply(keepClearanceArgs);

} // namespace
} // namespace velloran
