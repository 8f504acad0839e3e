// The hair grid: the fixed-point splat of 1,000,000 samples (8192 strands sampled at half a
// cell) with 0, 4 and 11 moments and the grid laid around them, beside OpenVDB's trilinear
// point rasterisation of the same points (its point grid built apart); then Jiggle (history
// 24), SelfCollide and Static on 100,000 strands of 32 points over a 50k-vertex scalp, and Wind
// on 1M strands of 16 points. Every case
// runs at 1 thread and at all threads (argument 0).
#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairGrid.h"
#include "strands/ScalpHistory.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include "allocationCounter.h"
#include "operatorBench.h"

#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/points/PointConversion.h>
#include <openvdb/points/PointDataGrid.h>
#include <openvdb/points/PointRasterizeTrilinear.h>
#include <openvdb/tools/PointIndexGrid.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// Times the hair grid's laying and splatting against OpenVDB on one shared point set, and four
// strand nodes on generated scenes. The inputs live in function-local statics that are built on
// first use, before the timed loop of the case that asks for them, and later cases reuse them. A
// thread count is process-wide state, so a scope object sets it for the length of one case. The
// node cases evaluate once before they read the allocation counter, and only then start the timed
// loop.
constexpr double kCell = 0.15;
constexpr std::size_t kStrands = 8192;
// One strand's samples cover 122 * 0.075 = 9.15 units of length, far beyond the radius of the
// sphere they start on.
constexpr std::size_t kSamplesPerStrand = 122; // 999,424 samples

// Declared first in a case, so it is destroyed last and the count goes back to 0 after everything
// else in the case has gone, also when the case leaves by an exception.
struct ThreadScope {
    explicit ThreadScope(const benchmark::State& state) {
        setThreadCount(static_cast<size_t>(state.range(0)));
    }
    ~ThreadScope() { setThreadCount(0); }
};

// Strands rising from a sphere of radius 2, sampled every half cell, each sample standing for
// its length of a strand of section 1e-6.
const std::vector<HairSample>& hairSamples() {
    // The fill is serial and uses no random source, so the points and their order do not depend on
    // the thread count of the case that triggers it.
    static const std::vector<HairSample> samples = [] {
        std::vector<HairSample> out;
        out.reserve(kStrands * kSamplesPerStrand);
        const float golden = 2.39996323f;
        for (std::size_t s = 0; s < kStrands; ++s) {
            // Equal steps in z give equal areas on the sphere, and the golden angle spreads the
            // roots around it. The half step keeps z off the poles: s = 0 gives 1 - 1/8192, so r
            // is still about 0.0156. That matters below, where at k = 50 the pull is a full -1 in
            // z and would cancel a normal of exactly (0, 0, 1), leaving nothing to normalise.
            const float z = 1.0f - 2.0f * (static_cast<float>(s) + 0.5f) / kStrands;
            const float r = std::sqrt(1.0f - z * z);
            const float a = golden * static_cast<float>(s);
            const Vec3f normal{r * std::cos(a), r * std::sin(a), z};
            Vec3f p = 2.0f * normal;
            for (std::size_t k = 0; k < kSamplesPerStrand; ++k) {
                // The sample is stored before the step, so the first one lies on the sphere
                // itself. Its volume is 1e-6 * 0.075 = 7.5e-8.
                out.push_back({p, static_cast<float>(1e-6 * kCell / 2), 0.001f});
                // Normalising keeps every step 0.075 long while the downward pull grows with k,
                // from nothing at the root to -2.42 at the last sample, so strands bend over
                // without changing the sample spacing.
                p += static_cast<float>(kCell / 2) *
                     normalized(normal + Vec3f{0.0f, 0.0f, -0.02f * static_cast<float>(k)});
            }
        }
        return out;
    }();
    return samples;
}

// Uses the same cell size and arguments as BM_LayHairGrid, so the splat is timed on the grid that
// case lays. The cell size has to be set before the call, since the grid passed in carries it.
HairGrid laidGrid() {
    HairGrid grid;
    grid.cellSize = kCell;
    layHairGrid(hairSamples(), 1, 0, grid);
    return grid;
}

void BM_LayHairGrid(benchmark::State& state) {
    ThreadScope threads(state);
    const std::vector<HairSample>& samples = hairSamples();
    for (auto _ : state) {
        // A new grid each time makes every pass start from an unlaid one. Its construction and
        // destruction are therefore part of the time.
        HairGrid grid;
        grid.cellSize = kCell;
        benchmark::DoNotOptimize(layHairGrid(samples, 1, 0, grid));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}

void BM_SplatSamples(benchmark::State& state) {
    ThreadScope threads(state);
    const std::vector<HairSample>& samples = hairSamples();
    const HairGrid grid = laidGrid();
    // The second argument is the moment count, 0, 4 or 11; the first is taken by the thread count.
    const auto moments = static_cast<int32_t>(state.range(1));
    int64_t sum = 0;
    for (auto _ : state) {
        const HairSplat splat = splatSamples(grid, samples, moments);
        // Reset per pass, so the counter reported below holds the sum of one splat and does not
        // grow with the iteration count. The summing loop is serial and lies inside the timed part
        // at every thread count.
        sum = 0;
        for (const int64_t v : splat.values)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    // Equal at every thread count: the fixed-point sums are order-free.
    state.counters["sum"] = static_cast<double>(sum);
    state.counters["cells"] = static_cast<double>(grid.cellCount());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}

// Builds the grid in OpenVDB's own order: an index grid sorts the points into voxels, the data
// grid is made from it, then the volume is attached. The copy out of the hair samples is included,
// so BM_OpenVdbPointGrid times that too.
openvdb::points::PointDataGrid::Ptr openVdbPoints() {
    openvdb::initialize();
    const std::vector<HairSample>& samples = hairSamples();
    std::vector<openvdb::Vec3f> positions;
    std::vector<float> volumes;
    positions.reserve(samples.size());
    volumes.reserve(samples.size());
    for (const HairSample& s : samples) {
        positions.emplace_back(s.position.x, s.position.y, s.position.z);
        volumes.push_back(s.volume);
    }
    // The wrapper refers to the vector and does not copy it, so positions must stay alive and
    // unchanged until the data grid is built.
    const openvdb::points::PointAttributeVector<openvdb::Vec3f> wrapped(positions);
    // Voxels have the hair grid's cell size, which keeps the two rasterisations comparable.
    const auto transform = openvdb::math::Transform::createLinearTransform(kCell);
    const auto index =
        openvdb::tools::createPointIndexGrid<openvdb::tools::PointIndexGrid>(wrapped, *transform);
    // NullCodec stores positions without compression, so no quantisation enters the comparison.
    auto grid = openvdb::points::createPointDataGrid<openvdb::points::NullCodec,
                                                     openvdb::points::PointDataGrid>(
        *index, wrapped, *transform);
    // The attribute must exist before it can be filled. The index tree is passed again below
    // because it maps each volume from sample order to its point's place in the data grid.
    openvdb::points::appendAttribute<float>(grid->tree(), "volume");
    const openvdb::points::PointAttributeVector<float> wrappedVolumes(volumes);
    openvdb::points::populateAttribute(grid->tree(), index->tree(), "volume", wrappedVolumes);
    return grid;
}

// OpenVDB runs its own TBB loops: at one thread inside an arena of one.
template <class Run>
void inArena(const benchmark::State& state, const Run& run) {
    // One slot, reserved for the calling thread, leaves no room for workers, so loops started
    // inside run serially.
    static tbb::task_arena single(1, 1);
    if (state.range(0) == 1)
        single.execute(run);
    else
        run();
}

void BM_OpenVdbPointGrid(benchmark::State& state) {
    ThreadScope threads(state);
    // Builds the samples ahead of the loop; otherwise the first timed pass could include
    // generating them.
    hairSamples();
    for (auto _ : state)
        inArena(state, [] { benchmark::DoNotOptimize(openVdbPoints()); });
}

void BM_OpenVdbRasterizeTrilinear(benchmark::State& state) {
    ThreadScope threads(state);
    // Shared by both thread settings and built outside the loop, so only the rasterisation is
    // timed.
    static const openvdb::points::PointDataGrid::Ptr points = openVdbPoints();
    for (auto _ : state)
        inArena(state, [] {
            // The false asks for an unstaggered result. Counting active voxels walks the finished
            // tree, and that walk is inside the timed part.
            auto tree = openvdb::points::rasterizeTrilinear<false, float>(points->tree(), "volume");
            benchmark::DoNotOptimize(tree->activeVoxelCount());
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * hairSamples().size()));
}

// A 50k-vertex grid scalp in z = 0 whose earlier 24 frames sway along x, and 100,000 strands of
// 32 points rising from it.
struct MotionScene {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const ScalpHistory> history;
    std::shared_ptr<const StrandSet> strands;
    GraphInputs inputs;

    static MotionScene& get() {
        // Static, so the inputs that each context points at outlive the case using them.
        static MotionScene scene;
        return scene;
    }

private:
    MotionScene() {
        constexpr int side = 224; // 50,176 vertices
        std::vector<Vec3f> points;
        std::vector<ScalpMesh::Triangle> triangles;
        // Rows are the outer loop, so vertex (x, y) has index y * side + x, which the triangles
        // below depend on.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                points.push_back({static_cast<float>(x) * 0.1f, static_cast<float>(y) * 0.1f, 0});
        // Both loops stop one short because a cell reaches to the next row and column: 223 * 223 *
        // 2 = 99,458 triangles. Cell 0 gives (0, 1, 224) and (1, 225, 224), both counter-clockwise
        // seen from +z, the side the strands rise on.
        for (int y = 0; y + 1 < side; ++y)
            for (int x = 0; x + 1 < side; ++x) {
                const int i = y * side + x;
                triangles.push_back({i, i + 1, i + side});
                triangles.push_back({i + 1, i + side + 1, i + side});
            }
        // Both arrays are passed without a move, as the frames and the strand roots below still
        // read them.
        scalp = std::make_shared<const ScalpMesh>(points, triangles);
        std::vector<std::vector<Vec3f>> frames;
        // A frame shifts every vertex by the same amount, so the scalp moves rigidly. The shift is
        // about 0.117 at k = 1 and close to its limit of 0.3 at k = 4.
        for (int k = 1; k <= 24; ++k) {
            std::vector<Vec3f> frame = points;
            for (Vec3f& p : frame)
                p.x += 0.3f * std::sin(0.4f * static_cast<float>(k));
            frames.push_back(std::move(frame));
        }
        history = makeScalpHistory(1.0 / 24.0, std::move(frames), {});
        auto set = std::make_shared<StrandSet>();
        const auto faces = static_cast<int32_t>(triangles.size());
        for (int32_t s = 0; s < 100000; ++s) {
            // 7919 shares no factor with the 99,458 faces, so the first 99,458 strands land on
            // different faces and the last 542 start the cycle again. Strand 13 gives 102,947,
            // which wraps to face 3,489.
            const int32_t face = static_cast<int32_t>((static_cast<int64_t>(s) * 7919) % faces);
            const ScalpMesh::Triangle& t = triangles[static_cast<std::size_t>(face)];
            // The centroid corresponds to the weights of 1/3 given to StrandRoot below; moving one
            // without the other would detach the strand from its stated root.
            const Vec3f root = (points[t[0]] + points[t[1]] + points[t[2]]) / 3.0f;
            std::vector<Vec3f> line(32);
            for (int k = 0; k < 32; ++k)
                line[k] = root + Vec3f{0.0f, 0.002f * k, 0.02f * static_cast<float>(k)};
            set->addStrand(static_cast<uint64_t>(s), line, {},
                           StrandRoot{face, 1 / 3.0f, 1 / 3.0f});
        }
        strands = set;
        inputs.set("scalp", scalp, 1);
        inputs.set("scalpHistory", history, 2);
    }
};

void BM_Jiggle(benchmark::State& state) {
    ThreadScope threads(state);
    MotionScene& scene = MotionScene::get();
    // The history matches the 24 earlier frames that the scene builds.
    const auto node = bench::configuredNode("Jiggle", {{"history", 24LL}});
    EvalContext context;
    context.inputs = &scene.inputs;
    context.time = 30.0 / 24.0;
    const std::vector<PortValue> inputs = {scene.strands};
    node->evaluate(context, inputs);
    // Read after the untimed evaluation above, so allocations made by that first call are not
    // charged to the loop.
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(node->evaluate(context, inputs));
    bench::reportPointsAndAllocations(state, scene.strands->pointCount(), before);
}

// SelfCollide or Static over the motion scene's strands and scalp.
void nodeOnScalp(benchmark::State& state, const char* type) {
    ThreadScope threads(state);
    MotionScene& scene = MotionScene::get();
    const auto node = bench::configuredNode(type, {});
    EvalContext context;
    // The time keeps its default here, unlike in BM_Jiggle, which sets one.
    context.inputs = &scene.inputs;
    const std::vector<PortValue> inputs = {scene.strands};
    node->evaluate(context, inputs);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(node->evaluate(context, inputs));
    bench::reportPointsAndAllocations(state, scene.strands->pointCount(), before);
}

void BM_SelfCollide(benchmark::State& state) { nodeOnScalp(state, "SelfCollide"); }
void BM_Static(benchmark::State& state) { nodeOnScalp(state, "Static"); }

void BM_Wind(benchmark::State& state) {
    ThreadScope threads(state);
    static const std::shared_ptr<const StrandSet> strands = [] {
        auto set = std::make_shared<StrandSet>();
        std::vector<Vec3f> line(16);
        // Roots form a 1000 by 1000 lattice with a spacing of 0.01: strand 1234 stands at x =
        // 2.34, y = 0.01. The line buffer is reused, which works because all 16 points are
        // overwritten for every strand.
        for (uint64_t s = 0; s < 1000000; ++s) {
            const Vec3f root{static_cast<float>(s % 1000) * 0.01f,
                             static_cast<float>(s / 1000) * 0.01f, 0.0f};
            for (int k = 0; k < 16; ++k)
                line[k] = root + Vec3f{0.0f, 0.0f, 0.01f * static_cast<float>(k)};
            set->addStrand(s, line, {}, StrandRoot{});
        }
        return std::shared_ptr<const StrandSet>(std::move(set));
    }();
    const auto node = bench::configuredNode("Wind", {});
    // No graph inputs are attached, and the strands carry default roots, so this case runs without
    // a scalp.
    EvalContext context;
    context.time = 0.75;
    const std::vector<PortValue> inputs = {strands};
    node->evaluate(context, inputs);
    const uint64_t before = bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(node->evaluate(context, inputs));
    bench::reportPointsAndAllocations(state, strands->pointCount(), before);
}

// Wall time is needed because the default CPU time covers the main thread and would miss work done
// by others.
BENCHMARK(BM_LayHairGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// The product gives six cases, with the thread count as the first argument and the moments as the
// second.
BENCHMARK(BM_SplatSamples)
    ->ArgsProduct({{1, 0}, {0, 4, 11}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenVdbPointGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenVdbRasterizeTrilinear)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Jiggle)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelfCollide)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Static)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Wind)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
