// The follow-scalp carry, the bounds from strand boxes, the strand-mesh vertices and the
// evaluation runner, each beside the plain work it must stay close to. Every case runs at 1
// thread and at all threads (argument 0).
#include "graph/BasicEvaluationThread.h"
#include "graph/StrandBoxes.h"
#include "graph/StrandMesh.h"
#include "graph/followStrandsAlongScalp.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// The grid has 225 x 225 = 50,625 points, because each side has one more point than it has quads.
constexpr int gridQuads = 224; // 2 x 224^2 = 100,352 triangles
constexpr uint64_t carryStrands = 1000000;
// Fewer strands than the carry uses. At 16 points each this is 1.6 million points against 16
// million.
constexpr uint64_t meshStrands = 100000;
constexpr uint64_t pointsPerStrand = 16;

void threadArgs(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(0); }

// A wavy sheet, and the same sheet turned, shifted and rippled so that every root moves.
struct Scalps {
    // Both meshes share one triangle list and point order, so a root's triangle index and weights
    // name the same spot on either.
    std::shared_ptr<const ScalpMesh> rest;
    std::shared_ptr<const ScalpMesh> current;
};

const Scalps& scalps() {
    static const Scalps s = [] {
        std::vector<Vec3f> points;
        const float step = 1.0f / gridQuads;
        for (int y = 0; y <= gridQuads; ++y)
            for (int x = 0; x <= gridQuads; ++x) {
                const float u = static_cast<float>(x) * step, v = static_cast<float>(y) * step;
                points.push_back({u, v, 0.05f * std::sin(6.0f * u) * std::cos(5.0f * v)});
            }
        std::vector<ScalpMesh::Triangle> triangles;
        // Row-major index matching the push order above: at(1, 1) is 225 + 1 = 226.
        const auto at = [](int x, int y) { return static_cast<int32_t>(y * (gridQuads + 1) + x); };
        for (int y = 0; y < gridQuads; ++y)
            for (int x = 0; x < gridQuads; ++x) {
                triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
            }
        // The points are copied here, not moved, because the loop below deforms them in place for
        // the second mesh.
        auto rest = std::make_shared<ScalpMesh>(points, std::move(triangles));
        const float c = std::cos(0.3f), s = std::sin(0.3f);
        // Turns each point by 0.3 radians about z, ripples z by the x it had before the turn, then
        // shifts it. The right side is complete before the assignment, so it reads only old
        // coordinates. The point (0, 0, 0) ends at (0.1, -0.2, 0.05).
        for (Vec3f& p : points)
            p = Vec3f{c * p.x - s * p.y, s * p.x + c * p.y, p.z + 0.02f * std::sin(9.0f * p.x)} +
                Vec3f{0.1f, -0.2f, 0.05f};
        auto current = std::make_shared<ScalpMesh>(rest->withPoints(std::move(points)));
        return Scalps{rest, current};
    }();
    return s;
}

// count strands of 16 points rising from roots spread over every triangle in triangle order,
// as scattering makes them.
std::shared_ptr<const StrandSet> makeStrands(uint64_t count) {
    const ScalpMesh& scalp = *scalps().rest;
    auto strands = std::make_shared<StrandSet>();
    // Gives every strand 16 points, so those of strand i start at i * 16. The writes below and the
    // flat loops in BM_FixedRigidTransform rely on this layout.
    strands->resetUniform(count, pointsPerStrand);
    // The writable arrays are obtained once, before the parallel loop. Inside it each i writes
    // only its own id, root and 16 points, so the threads need no further locking.
    std::vector<uint64_t>& ids = strands->ids.mutate(strands->arrayMutex);
    std::vector<StrandRoot>& roots = strands->roots.mutate(strands->arrayMutex);
    std::vector<Vec3f>& points = strands->points.mutate(strands->arrayMutex);
    const auto triangles = static_cast<uint64_t>(scalp.triangles().size());
    parallelFor(
        0, count,
        [&](std::size_t i) {
            ids[i] = i;
            // u reaches at most 0.6 and v at most 0.4, so u + v never passes 1 and the root stays
            // within its triangle. Strand 20 hits that limit.
            const float u = static_cast<float>(i % 7) / 10.0f, v = static_cast<float>(i % 3) / 5.0f;
            // The 64-bit product, up to about 10^11, is divided last to keep precision. With a
            // million strands about ten in a row share a triangle: strands 0 to 9 get triangle 0
            // and strand 10 gets triangle 1. As i is below count, the index stays below the
            // triangle count.
            roots[i] = {static_cast<int32_t>(i * triangles / count), u, v};
            const Vec3f base = scalp.positionAt(roots[i]);
            for (uint64_t k = 0; k < pointsPerStrand; ++k) {
                // t ends at 0.15, so the tip lies (0.00675, 0.015, 0.15) from the root.
                const float t = static_cast<float>(k) * 0.01f;
                points[i * pointsPerStrand + k] = base + Vec3f{0.3f * t * t, 0.1f * t, t};
            }
        },
        4096);
    return strands;
}

// Built on first use and then shared by the carry, rigid transform and extent cases. The strands
// depend only on their index, so the thread count in force at that moment doesn't change them.
const std::shared_ptr<const StrandSet>& carryInput() {
    static const auto strands = makeStrands(carryStrands);
    return strands;
}

const std::shared_ptr<const StrandSet>& meshInput() {
    static const auto strands = makeStrands(meshStrands);
    return strands;
}

// setThreadCount outlives the function, so each benchmark that calls it sets its own count first
// and puts 0 back at the end. Otherwise a single-thread case would carry over into whatever runs
// next.
void BM_FollowStrandsAlongScalp(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto& strands = carryInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            followStrandsAlongScalp(strands, *scalps().rest, *scalps().current));
    setThreadCount(0);
}

// The floor of the carry: one fixed rigid transform over the same points into a buffer made
// once.
void BM_FixedRigidTransform(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto& strands = carryInput();
    // parallelRange takes a plain function pointer and a const void* context, so the lambda can't
    // capture and reads everything from this struct.
    struct Work {
        const Vec3f* in;
        Vec3f* out;
        RigidFramePair pair;
    };
    // Allocated and filled once before the loop, so the timing holds only reading, transforming
    // and writing.
    std::vector<Vec3f> out(strands->pointCount());
    // One frame pair, taken at a single root in triangle 0, serves all strands. No per-strand
    // frame work enters this floor.
    Work work{strands->points.get().data(), out.data(),
              framePairAt(*scalps().rest, *scalps().current, {0, 0.2f, 0.2f})};
    for (auto _ : state) {
        detail::parallelRange(
            0, strands->strandCount(), 256,
            [](const void* ctx, std::size_t b, std::size_t e) {
                const Work& w = *static_cast<const Work*>(ctx);
                // Ranges count strands, not points: strands 256 up to 512 cover points 4096 up to
                // 8192.
                for (std::size_t k = b * pointsPerStrand; k < e * pointsPerStrand; ++k)
                    w.out[k] = w.pair.applyToPoint(w.in[k]);
            },
            &work);
        benchmark::DoNotOptimize(out.data());
    }
    setThreadCount(0);
}

void BM_CarriedExtentFromBoxes(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto& strands = carryInput();
    // Computed once from the rest scalp and kept for both thread cases, so the loop times only the
    // use of the boxes. They belong to the strands of carryInput and must not be paired with
    // others.
    static const auto boxes = computeStrandBoxes(*strands, *scalps().rest);
    for (auto _ : state)
        benchmark::DoNotOptimize(carriedExtentFromBoxes(*strands, *boxes, *scalps().current));
    setThreadCount(0);
}

// The counterpart without prepared boxes: it gets the points and both scalps on each iteration.
void BM_CarriedExtent(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto& strands = carryInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(carriedExtent(*strands, *scalps().rest, *scalps().current));
    setThreadCount(0);
}

// Argument 1: 0 tubes of 6 sides, 1 ribbons.
void BM_BuildStrandMeshGeometry(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto& strands = meshInput();
    StrandMeshSettings settings;
    settings.style = static_cast<int>(state.range(1));
    settings.sides = 6;
    // The vertex count depends on the settings, so style and sides must be set before this line.
    // The build receives only a raw pointer and has no size to check against.
    std::vector<Vec3f> out(strandMeshVertexCount(*strands, settings));
    for (auto _ : state) {
        buildStrandMeshGeometry(*strands, scalps().rest.get(), settings, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    setThreadCount(0);
}

// The frames alone, in the same blocks of 64 strands with a buffer per block.
void BM_ComputeStrandFramesAlone(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto& strands = meshInput();
    // Rounds up so that a partial block counts: 100,000 strands give 1563 blocks, the last with 32
    // strands.
    const uint64_t blocks = (strands->strandCount() + 63) / 64;
    for (auto _ : state)
        parallelFor(0, blocks, [&](std::size_t block) {
            // One buffer per block, reused by its strands and never shared between threads.
            std::vector<StrandFrame> frames;
            // Clamps the last block to the strand count. The explicit template argument is needed
            // where std::size_t and uint64_t are different types.
            const uint64_t end = std::min<uint64_t>(strands->strandCount(), (block + 1) * 64);
            for (uint64_t i = block * 64; i < end; ++i) {
                computeStrandFrames(strands->strandPoints(i), pointsPerStrand, {0, 0, 1}, frames);
                benchmark::DoNotOptimize(frames.data());
            }
        });
    setThreadCount(0);
}

// Does no work, so what remains in the timing is the runner's own hand-off plus the allocation of
// the job.
struct EmptyJob {
    void runChained() {}
};

// One empty job started and taken per iteration.
void BM_RunnerStartAndTake(benchmark::State& state) {
    BasicEvaluationThread<EmptyJob> runner;
    // The count goes to this runner alone, so the shared setting is untouched and needs no reset.
    runner.threadCount = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        runner.start(std::make_shared<EmptyJob>());
        benchmark::DoNotOptimize(runner.takeResult());
    }
}

BENCHMARK(BM_FollowStrandsAlongScalp)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedRigidTransform)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarriedExtentFromBoxes)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarriedExtent)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
// Each pair is thread count, then style: both tube cases come first, then both ribbon cases.
BENCHMARK(BM_BuildStrandMeshGeometry)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeStrandFramesAlone)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
// A fixed 1000 iterations replaces the library's own search for a count.
BENCHMARK(BM_RunnerStartAndTake)
    ->Apply(threadArgs)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran
