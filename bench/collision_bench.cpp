// Collision against a closed 100k-triangle mesh: our lazily filled field (cold and warm), our
// exact path, Embree's point query and an eagerly built OpenVDB level set, then the rest-pose
// collider of a rigidly moved frame, the GPU band table and contention on a cold field. Every
// case runs at 1 thread and at all threads (argument 0).
#include "mesh/CollisionProbe.h"
#include "mesh/MeshCollider.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/RestPoseCollision.h"
#include "mesh/ScalpMesh.h"
#include "mesh/pushOutOfField.h"
#include "mesh/sharedDistanceField.h"
#include "mesh/tests/collisionMeshes.h"
#include "mesh/triangleQueries.h"
#include "strands/parallelFor.h"

#include "embreeScalp.h"

#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/Interpolation.h>
#include <openvdb/tools/MeshToVolume.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// A million points in all, 62,500 strands of 16. Each benchmark that walks the whole set handles
// exactly this many per iteration, so their items/s figures compare directly.
constexpr size_t kStrands = 62500;
constexpr size_t kPointsPerStrand = 16;

// Real time, because the pool's work happens on other threads and the main thread's CPU time would
// leave it out.
void threadArgs(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(0)->UseRealTime(); }

// Calls fn(begin, end) over chunks of [0, n) on the pool, so peers can keep per-chunk state.
template <class F>
void forChunks(size_t n, size_t grain, const F& fn) {
    // The captureless lambda decays to a plain function pointer and fn travels beside it as an
    // untyped context pointer. The cast inside must therefore name the same F, and fn must outlive
    // the parallel call.
    detail::parallelRange(
        0, n, grain,
        [](const void* ctx, size_t b, size_t e) { (*static_cast<const F*>(ctx))(b, e); }, &fn);
}

// Strands that wander over the unit sphere from random roots, every point within two radii of
// the surface on either side, so that consecutive points of a strand lie close together.
std::vector<Vec3f> strandPoints(float radius) {
    std::vector<Vec3f> points;
    points.reserve(kStrands * kPointsPerStrand);
    for (size_t s = 0; s < kStrands; ++s) {
        const Vec3f root = collisiontest::randomDirection(7, s);
        // The cross product is perpendicular to root, so the strand sets out along the tangent
        // plane at its root.
        const Vec3f heading = normalized(cross(root, collisiontest::randomDirection(8, s)));
        for (size_t k = 0; k < kPointsPerStrand; ++k) {
            // Maps a random number from 0 to 1 onto -2 to 2 radii. The key s * kPointsPerStrand +
            // k differs for every point, so heights along a strand are independent: neighbours are
            // close along the surface but may jump between its two sides.
            const float height =
                (2.0f * collisiontest::unitRandom(9, s * kPointsPerStrand + k) - 1.0f) * 2.0f *
                radius;
            // Steps half a radius per point along the tangent, then projects back onto the unit
            // sphere. With the scene's radius of about 0.0173, the last point (k = 15) lies 7.5
            // radii, about 0.13, along the heading before projection. Since along has length 1,
            // scaling it by 1 + height puts the point at exactly that height over the ideal
            // sphere.
            const Vec3f along = normalized(root + heading * (0.5f * radius * k));
            points.push_back(along * (1.0f + height));
        }
    }
    return points;
}

// The mesh, points and distances the sphere benchmarks share. It is handed out const, so a
// benchmark that pushes points must work on its own copy.
struct Scene {
    std::shared_ptr<const ScalpMesh> mesh;
    std::vector<Vec3f> points;
    float radius = 0.0f;
    float depth = 0.0f;
    float reach = 0.0f;
    float cellSize = 0.0f;
    float band = 0.0f;

    static const Scene& get() {
        // Built once, by the first benchmark that asks, and before that benchmark's timed loop.
        // The order inside matters: depth, reach and cell size derive from radius, band from
        // reach, and the points need the final radius.
        static const Scene scene = [] {
            Scene s;
            s.mesh = collisiontest::makeSphere(1.0f, 250, 201); // 100,000 triangles
            // The diagonal of the unit sphere's bounding box, a cube of side 2. It gives a radius
            // of about 0.0173, and a depth and reach of about 0.139 each.
            const float diagonal = 2.0f * std::sqrt(3.0f);
            s.radius = 0.005f * diagonal;
            // The colliding operators pass a reach and a depth of several radii; below about
            // three cells of either the field's conservative tests send most points to the
            // exact query.
            s.depth = 8.0f * s.radius;
            s.reach = 8.0f * s.radius;
            s.cellSize = distanceFieldCellSize(*s.mesh, s.radius);
            s.band = fieldBandForReach(s.reach);
            s.points = strandPoints(s.radius);
            return s;
        }();
        return scene;
    }
};

// Sets the pool to the benchmark's argument for the life of the scope. The destructor goes back to
// 0, all threads, so a one-thread case does not slow the setup or the cases after it.
struct ThreadScope {
    explicit ThreadScope(const benchmark::State& state) {
        setThreadCount(static_cast<size_t>(state.range(0)));
    }
    ~ThreadScope() { setThreadCount(0); }
};

// Pushes all points in place and returns how many moved, a result the callers keep so that the
// work is not optimized away. Points already pushed would make a second pass cheaper or different,
// so callers restore the array before each timed pass. It must hold kStrands * kPointsPerStrand
// points.
size_t pushAll(const MeshCollider& collider, std::vector<Vec3f>& points, const Scene& s) {
    std::vector<size_t> moved(kStrands, 0);
    parallelFor(
        0, kStrands,
        [&](size_t strand) {
            // One hint per strand: it carries over between neighbouring points, which lie close
            // together, and being local it is never shared between threads. Each strand also has
            // its own slot in moved, so counting needs no atomics and the sum is taken afterwards.
            CollisionHint hint;
            for (size_t k = 0; k < kPointsPerStrand; ++k)
                moved[strand] += collider.pushOut(points[strand * kPointsPerStrand + k], s.radius,
                                                  s.depth, s.reach, hint)
                                     ? 1
                                     : 0;
        },
        64);
    size_t total = 0;
    for (const size_t m : moved)
        total += m;
    return total;
}

// Fills the members directly instead of using the constructor that takes radius, depth and reach,
// so the caller decides which field is used: a new one for a cold run, a filled one for a warm
// run, or null for the exact path.
MeshCollider fieldCollider(const Scene& s, std::shared_ptr<const MeshDistanceField> field) {
    MeshCollider collider;
    collider.mesh = s.mesh;
    collider.field = std::move(field);
    return collider;
}

void BM_ColliderPushOutCold(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    for (auto _ : state) {
        state.PauseTiming();
        // A new field per iteration, made with the clock stopped. The cells the points need are
        // then filled inside the timed pushAll, which is what makes this run cold; reusing the
        // field would turn it into the warm case.
        const MeshCollider collider = fieldCollider(
            s, std::make_shared<const MeshDistanceField>(s.mesh, s.cellSize, s.band, 4));
        std::vector<Vec3f> points = s.points;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pushAll(collider, points, s));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.points.size()));
}

void BM_ColliderPushOutWarm(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    const MeshCollider collider =
        fieldCollider(s, std::make_shared<const MeshDistanceField>(s.mesh, s.cellSize, s.band, 4));
    std::vector<Vec3f> points = s.points;
    // Untimed pass that fills the cells these points touch. Every timed pass starts from the same
    // positions and so asks for the same cells.
    pushAll(collider, points, s);
    for (auto _ : state) {
        state.PauseTiming();
        points = s.points;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pushAll(collider, points, s));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.points.size()));
    const auto stats = collider.field->stats();
    state.counters["fieldBytes"] = static_cast<double>(stats.bytes);
}

void BM_ExactPushOut(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    const MeshCollider collider = fieldCollider(s, nullptr);
    // Declared outside the loop so that the copy in each iteration reuses the same storage.
    std::vector<Vec3f> points;
    for (auto _ : state) {
        state.PauseTiming();
        points = s.points;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pushAll(collider, points, s));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.points.size()));
}

// ---- Embree: closest point through rtcPointQuery, then the same push formula ----

// One device for the whole run: Embree's own pool, as in its applications.
RTCDevice embreeDevice() {
    static const RTCDevice device = rtcNewDevice(nullptr);
    return device;
}

void BM_EmbreePushOut(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    // Static, so both thread counts query one scene and its build stays out of the timed loop.
    static const bench::EmbreeScene embree(embreeDevice(), *s.mesh);
    std::vector<Vec3f> points;
    for (auto _ : state) {
        state.PauseTiming();
        points = s.points;
        state.ResumeTiming();
        // Chunks of 1024 points match the 64 strands of 16 points that pushAll hands out, so the
        // peers are split at the same grain.
        forChunks(points.size(), 1024, [&](size_t b, size_t e) {
            RTCPointQueryContext context;
            rtcInitPointQueryContext(&context);
            for (size_t i = b; i < e; ++i) {
                Vec3f& p = points[i];
                // The fields are position, time and search radius. The query is made anew for each
                // point because an Embree callback may shrink its radius.
                RTCPointQuery query{p.x, p.y, p.z, 0.0f, s.reach};
                // The best squared distance starts at the squared reach, so that only triangles
                // within reach count. A face below 0 afterwards means that none was found, and the
                // point stays put.
                bench::EmbreeClosest closest{s.mesh.get(), s.reach * s.reach, {}};
                rtcPointQuery(embree.scene, &query, &context, bench::embreeClosestTriangle,
                              &closest);
                if (closest.best.location.face < 0)
                    continue;
                const Vec3f n = s.mesh->normalAt(closest.best.location);
                // Signed distance along the surface normal, negative inside. A point deeper than
                // depth or already a radius away is left alone; otherwise it moves to distance
                // radius. At a radius of 0.0173, a point at -0.01 moves 0.0273 outwards.
                const float f = dot(p - closest.best.position, n);
                if (f < s.radius && f > -s.depth)
                    p += n * (s.radius - f);
            }
        });
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.points.size()));
}

// ---- OpenVDB: an eager narrow-band level set, sampled trilinearly ----

openvdb::FloatGrid::Ptr openVdbLevelSet(const Scene& s) {
    openvdb::initialize();
    std::vector<openvdb::Vec3s> points;
    for (const Vec3f& p : s.mesh->points())
        points.emplace_back(p.x, p.y, p.z);
    std::vector<openvdb::Vec3I> triangles;
    for (const auto& t : s.mesh->triangles())
        triangles.emplace_back(t[0], t[1], t[2]);
    const auto transform = openvdb::math::Transform::createLinearTransform(s.cellSize);
    // OpenVDB takes the half width in voxels, while band is a length in the mesh's units. The
    // transform uses the same cell size as our field, so both grids have equal resolution.
    const float halfWidth = s.band / s.cellSize;
    return openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles,
                                                              halfWidth);
}

void BM_OpenVdbBuild(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    // OpenVDB runs its own TBB loops: at one thread inside an arena of one.
    static tbb::task_arena single(1, 1);
    for (auto _ : state) {
        size_t voxels = 0;
        // Counting the active voxels gives the build a result to keep.
        const auto build = [&] { voxels = openVdbLevelSet(s)->activeVoxelCount(); };
        if (state.range(0) == 1)
            single.execute(build);
        else
            build();
        benchmark::DoNotOptimize(voxels);
    }
}

void BM_OpenVdbQuery(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    static const openvdb::FloatGrid::Ptr grid = openVdbLevelSet(s);
    const float h = s.cellSize;
    std::vector<Vec3f> points;
    for (auto _ : state) {
        state.PauseTiming();
        points = s.points;
        state.ResumeTiming();
        forChunks(points.size(), 1024, [&](size_t b, size_t e) {
            const openvdb::tools::GridSampler<openvdb::FloatGrid::ConstAccessor,
                                              openvdb::tools::BoxSampler>
                sampler(grid->getConstAccessor(), grid->transform());
            for (size_t i = b; i < e; ++i) {
                Vec3f& p = points[i];
                const auto at = [&](float dx, float dy, float dz) {
                    return sampler.wsSample(openvdb::Vec3d(p.x + dx, p.y + dy, p.z + dz));
                };
                const float d = at(0, 0, 0);
                if (!(d < s.radius && d > -s.depth))
                    continue;
                // Central differences one cell to each side. The division by 2h is left out
                // because normalizing cancels it. This costs six more samples, so only points that
                // need pushing pay for them.
                const Vec3f g =
                    normalized(Vec3f{at(h, 0, 0) - at(-h, 0, 0), at(0, h, 0) - at(0, -h, 0),
                                     at(0, 0, h) - at(0, 0, -h)});
                p += g * (s.radius - d);
            }
        });
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.points.size()));
}

// ---- Rest-pose collision of a rigidly moved frame ----

Vec3f turn(const Vec3f& p, float angle) {
    // Rodrigues' rotation by angle, in radians, about k, followed by a fixed shift. The formula
    // holds only for a unit axis, hence the normalizing. Distances are kept up to rounding, which
    // makes the moved mesh a rigid copy.
    const Vec3f k = normalized(Vec3f{0.3f, -0.5f, 0.8f});
    const float c = std::cos(angle);
    const float sn = std::sin(angle);
    return p * c + cross(k, p) * sn + k * (dot(k, p) * (1 - c)) + Vec3f{0.1f, 0.2f, -0.1f};
}

std::shared_ptr<const ScalpMesh> movedFrame(const Scene& s, float angle) {
    std::vector<Vec3f> points = s.mesh->points();
    for (Vec3f& p : points)
        p = turn(p, angle);
    // The moved mesh keeps its original positions as rest points; these are what relate the frame
    // to its rest pose. They must be set before the mesh is shared as const.
    ScalpMesh moved = s.mesh->withPoints(std::move(points));
    moved.setRestPoints(s.mesh->points());
    return std::make_shared<const ScalpMesh>(std::move(moved));
}

void BM_RestPoseFrameBuild(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    float angle = 0.3f;
    for (auto _ : state) {
        state.PauseTiming();
        angle += 1e-3f; // a new frame every iteration
        const auto mesh = movedFrame(s, angle);
        state.ResumeTiming();
        const MeshCollider collider(mesh, s.radius, s.depth, s.reach, {});
        // Reads through restPose, so this case relies on the constructor having taken the frame as
        // a moved rest pose.
        benchmark::DoNotOptimize(collider.restPose->frame->vertexIndex().index.size());
    }
}

void BM_RestPosePushOut(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    const MeshCollider collider(movedFrame(s, 0.7f), s.radius, s.depth, s.reach, {});
    // The points take the same turn as the mesh, so each keeps its place relative to the surface.
    // The pass then does the warm case's work plus the cost of going through the rest pose.
    std::vector<Vec3f> moved = s.points;
    for (Vec3f& p : moved)
        p = turn(p, 0.7f);
    std::vector<Vec3f> points = moved;
    pushAll(collider, points, s); // fills the rest field
    for (auto _ : state) {
        state.PauseTiming();
        points = moved;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pushAll(collider, points, s));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.points.size()));
}

void BM_BandCells(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    size_t words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new field each time, so no iteration can profit from cells or a table made by an
        // earlier one.
        const auto field = std::make_shared<const MeshDistanceField>(s.mesh, s.cellSize, s.band, 4);
        state.ResumeTiming();
        words = field->bandCells(s.radius, s.reach)->size();
    }
    state.counters["bytes"] = static_cast<double>(4 * words);
}

// The table the interpolate clearance asks of its field over a 2 x 2 plane of two triangles:
// cells of L / 256 rounded to a power of two, a band of L / 32 plus 4 cells (L the diagonal
// rounded to an eighth of an octave), where tens of thousands of near blocks hold next to no
// triangles.
void BM_BandCellsOfAPlane(benchmark::State& state) {
    ThreadScope threads(state);
    // Both triangles share the diagonal from corner 0 to corner 2 and are wound so that their
    // normals point to +y.
    const auto plane = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
        std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    // 2 to the power 1.5 is about 2.83, the diagonal of the 2 x 2 plane.
    const float L = std::exp2(1.5f);
    const float cellSize = 1.0f / 128.0f;
    const float reach = L / 8.0f * 1.001f + 1e-6f;
    // L / 32 is about 0.088, or 11.3 cells of 1/128; rounded up to 12 and with 4 added, this gives
    // 16.
    const auto bandCells = static_cast<int32_t>(std::ceil(L / 32.0f / cellSize)) + 4;
    size_t words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto field = std::make_shared<const MeshDistanceField>(
            plane, cellSize, fieldBandForReach(reach), bandCells);
        state.ResumeTiming();
        words = field->bandCells(L / 32.0f, reach)->size();
    }
    state.counters["bytes"] = static_cast<double>(4 * words);
}

// Every thread resolves the same 10k points of a cold field at once.
void BM_ContendedColdField(benchmark::State& state) {
    const Scene& s = Scene::get();
    ThreadScope threads(state);
    // Read after ThreadScope has set the count. The work grows with the threads, 10,000 points for
    // each, so one thread gives the uncontended time to compare with.
    const size_t copies = threadCount();
    for (auto _ : state) {
        state.PauseTiming();
        const auto field = std::make_shared<const MeshDistanceField>(s.mesh, s.cellSize, s.band, 4);
        state.ResumeTiming();
        parallelFor(
            0, copies * 10000,
            [&](size_t i) {
                // Every 97th point: the highest index is 9999 * 97 = 969,903, inside the million.
                // The stride passes six strands and one point, so successive points come from
                // different strands. p is a copy, which leaves the shared scene unchanged and the
                // field as the only thing the threads contend for.
                Vec3f p = s.points[(i % 10000) * 97];
                pushOutOfField(*s.mesh, field.get(), p, s.radius, s.depth, s.reach);
            },
            1000);
    }
}

// Any of these can be run alone through a filter, since shared data is built by whichever case
// first asks for it.
BENCHMARK(BM_ColliderPushOutCold)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColliderPushOutWarm)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactPushOut)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbreePushOut)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVdbBuild)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVdbQuery)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestPoseFrameBuild)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestPosePushOut)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandCells)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandCellsOfAPlane)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContendedColdField)->Apply(threadArgs)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
