// The scalp tree, its surface queries and the point index against Embree 3, CGAL's AABB tree and
// nanoflann. Every case runs at 1 thread and at all threads (argument 0) where the peer can use
// them; queries of every library run through the same parallel loop.
#include "mesh/PointIndex.h"
#include "mesh/ScalpBvh.h"
#include "mesh/ScalpMesh.h"
#include "mesh/ScalpMirror.h"
#include "mesh/SurfaceFronts.h"
#include "mesh/SurfaceGraph.h"
#include "mesh/tests/bumpySphere.h"
#include "mesh/triangleQueries.h"
#include "strands/parallelFor.h"

#include "embreeScalp.h"

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <benchmark/benchmark.h>
#include <nanoflann.hpp>
#include <tbb/task_arena.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace velloran {
namespace {

using testkit::makeBumpySphere;
using testkit::TestRandom;

// 100,000 queries per case rather than a million: single-thread cases on the large mesh would
// otherwise take well over 5 s each (CGAL's most). Items per second compare the same either way.
constexpr std::size_t queryCount = 100000;
// Passed as the search limit of every closest-point query, and as the far end of the Embree rays,
// so no candidate is cut off by distance. The Dijkstra case also uses it as the mark for "vertex
// not reached yet".
constexpr float noLimit = std::numeric_limits<float>::infinity();

// ---- shared inputs ----

// Bumpy spheres of 100k and 1M triangles with their query points and rays.
struct Scene {
    std::shared_ptr<const ScalpMesh> mesh;
    std::vector<Vec3f> moved;      // the next frame: a small turn and a little noise
    std::vector<Vec3f> nearPoints; // within 2 % of the diagonal from the surface
    std::vector<Vec3f> rayOrigins, rayDirections;

    // The generator has a fixed seed, so every run and every library gets identical inputs. The
    // draws form one sequence: adding or removing one changes all the points and rays drawn after
    // it.
    explicit Scene(bool large) {
        const int rings = large ? 1000 : 250;
        const int segments = large ? 500 : 200;
        mesh = std::make_shared<const ScalpMesh>(makeBumpySphere(rings, segments));
        TestRandom random(7);
        const float c = std::cos(0.05f), s = std::sin(0.05f);
        // Turns each vertex by 0.05 radians about the z axis, then shifts x and z by at most
        // 0.001. For example, (1, 0, 0) lands near (0.99875, 0.04998, 0) before the noise. One
        // point is pushed per vertex in mesh order, because withPoints pairs these with the
        // existing triangles.
        for (const Vec3f& p : mesh->points())
            moved.push_back(Vec3f{c * p.x - s * p.y, s * p.x + c * p.y, p.z} +
                            Vec3f{random.between(-1e-3f, 1e-3f), 0, random.between(-1e-3f, 1e-3f)});
        // 2 % of the diagonal of a cube with half side 1.08: 0.02 * 2 * 1.7321 * 1.08 is about
        // 0.0748.
        const float reach = 0.02f * 2.0f * std::sqrt(3.0f) * 1.08f;
        const auto& triangles = mesh->triangles();
        // Picks a random triangle and a random point inside it. Triangles are chosen by index, not
        // by area, so regions with small triangles receive more points.
        const auto surfacePoint = [&] {
            // The remainder keeps the index in range if the float product rounds up to the
            // triangle count itself.
            const auto& tri = triangles[static_cast<std::size_t>(
                                            random.next() * static_cast<float>(triangles.size())) %
                                        triangles.size()];
            // Scaling the second draw by 1 - u keeps u + v at or below 1, so the point stays
            // inside the triangle. With u = 0.25 and a second draw of 0.5, v is 0.375 and the
            // third corner weight is 0.375.
            const float u = random.next(), v = random.next() * (1 - u);
            return blendCorners(mesh->points()[tri[0]], mesh->points()[tri[1]],
                                mesh->points()[tri[2]], u, v);
        };
        for (std::size_t i = 0; i < queryCount; ++i) {
            const Vec3f offset{random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)};
            // Steps away from a surface point in a random direction by a random part of reach, so
            // a query can lie on either side of the surface.
            nearPoints.push_back(surfacePoint() + normalized(offset) * (reach * random.next()));
            // Ray origins lie on a sphere of radius 3 around the mesh.
            const Vec3f origin =
                normalized({random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)}) *
                3.0f;
            rayOrigins.push_back(origin);
            // The direction is left at full length: it runs from the origin to a point on the
            // surface, so that point is at t = 1 and a nearer hit has t below 1. Every library
            // gets the same unnormalised vector.
            rayDirections.push_back(surfacePoint() - origin);
        }
    }

    // The scene of 100,000 or 1,000,000 triangles.
    static const Scene& get(int64_t triangles) {
        // Each scene is built on first use and kept until the program ends. The large one is
        // declared after the early return, so a run filtered to the small size does not pay for
        // it.
        static const Scene small(false);
        if (triangles <= 100000)
            return small;
        static const Scene large(true);
        return large;
    }
};

// Registers four cases per benchmark: each size with 1 thread, then with 0, meaning all threads.
// Range 0 is the size and range 1 the thread count, which is the order the bodies read them in.
// Real time is used because the work is spread over worker threads, which the calling thread's CPU
// time would leave out.
void sizeAndThreadArgs(benchmark::internal::Benchmark* b) {
    for (const int size : {100000, 1000000})
        for (const int threads : {1, 0})
            b->Args({size, threads});
    b->ArgNames({"triangles", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

// For builds that cannot use more threads. The thread argument stays in the list so the case names
// line up with those of the other libraries.
void sizeArgsOneThread(benchmark::internal::Benchmark* b) {
    for (const int size : {100000, 1000000})
        b->Args({size, 1});
    b->ArgNames({"triangles", "threads"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Our loops use the configured thread count; peers run inside an arena of the same size.
struct ThreadScope {
    std::size_t threads;
    // Sets the process-wide thread count for the lifetime of the object. The benchmarks create it
    // after fetching their shared scenes, so a scene built on first use is not built under the
    // case's thread limit.
    explicit ThreadScope(int64_t n) : threads(static_cast<std::size_t>(n)) {
        setThreadCount(threads);
    }
    // Back to 0, all threads, so that a one-thread case does not slow the setup of whatever runs
    // next.
    ~ThreadScope() { setThreadCount(0); }

    // Runs f under the same limit for libraries that schedule their work through TBB and do not
    // read our thread count.
    template <class F>
    void peer(const F& f) const {
        if (threads == 0) {
            f();
            return;
        }
        // One slot, reserved for the calling thread, so no worker can join. This matches the
        // registered arguments, which are only 1 and 0; any other count would also end up on a
        // single thread here.
        static tbb::task_arena arena(1, 1);
        arena.execute(f);
    }
};

template <class F>
void forQueries(std::size_t n, const F& f) {
    // Hands out queries in blocks of 1024 so that scheduling costs little beside the queries.
    // 100,000 queries give 98 blocks: 97 full ones and a last one covering 99,328 to 99,999. When
    // n is a multiple of 1024 the extra block starts at n and its loop does nothing. f runs
    // concurrently, so it may write only to data belonging to its own index.
    parallelFor(
        0, n / 1024 + 1,
        [&](std::size_t block) {
            const std::size_t end = std::min(n, (block + 1) * 1024);
            for (std::size_t i = block * 1024; i < end; ++i)
                f(i);
        },
        1);
}

// ---- ours ----

void BM_TreeBuild(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    for (auto _ : state) {
        // A fresh result each time, so no iteration reuses the storage of the one before.
        ScalpMesh::FittedBvh fitted;
        buildBvh(*scene.mesh, fitted);
        benchmark::DoNotOptimize(fitted.bounds.data());
    }
    // Read after the loop, so fetching the mesh's own tree for the node count is not timed.
    state.counters["nodes"] = static_cast<double>(scene.mesh->bvh().tree->nodes.size());
    // threads:0 is the whole pool; this says how many threads that is.
    state.counters["threads"] = static_cast<double>(threadCount());
}

void BM_RefitWithPoints(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    (void)scene.mesh->bvh();
    // The timed part is making the new frame, obtaining its bounds and destroying the frame at the
    // end of the iteration.
    for (auto _ : state) {
        state.PauseTiming();
        // withPoints is handed the vector by move, so every iteration needs its own copy. The copy
        // is made with the clock stopped.
        std::vector<Vec3f> moved = scene.moved;
        state.ResumeTiming();
        const ScalpMesh frame = scene.mesh->withPoints(std::move(moved));
        benchmark::DoNotOptimize(frame.bvh().bounds.data());
    }
}

void BM_ClosestPoint(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    const ScalpMesh& mesh = *scene.mesh;
    (void)mesh.bvh();
    // One slot per query, written by index, so the parallel loop needs no lock.
    std::vector<SurfacePoint> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            out[i] = mesh.closestPoint(scene.nearPoints[i], noLimit);
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

// A new refitted frame each iteration, so the first queries meet a refit without a fresh tree;
// the first query that cannot be settled there builds the fresh tree, which answers the rest.
// "settledShare" is the share of queries a refit settles by itself: each probe query runs on a
// frame whose fresh tree is not built yet.
void BM_ClosestPointRefitted(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    (void)scene.mesh->bvh();
    std::vector<SurfacePoint> out(queryCount);
    for (auto _ : state) {
        state.PauseTiming();
        // Making the frame and asking for its tree happen with the clock stopped; the timed part
        // is the queries plus whatever fresh build they trigger.
        auto frame = std::make_unique<const ScalpMesh>(scene.mesh->withPoints(scene.moved));
        (void)frame->bvh();
        state.ResumeTiming();
        forQueries(queryCount, [&](std::size_t i) {
            out[i] = frame->closestPoint(scene.nearPoints[i], noLimit);
        });
        state.PauseTiming();
        // Destroys the frame while the clock is still stopped, since freeing a large mesh would
        // otherwise count as query time.
        frame.reset();
        state.ResumeTiming();
    }
    // Fewer probes on the large mesh, because each one that is not settled costs another refitted
    // frame and another tree build.
    const std::size_t probes = state.range(0) <= 100000 ? 400 : 40;
    std::size_t settled = 0;
    // Both loops advance the same i. A frame serves probe after probe until one makes it build the
    // fresh tree; that probe is counted as done but not as settled, and the outer loop makes a new
    // frame for the next. If 10 of 400 probes trigger a build, settled ends at 390 and the share
    // is 0.975.
    for (std::size_t i = 0; i < probes;) {
        const ScalpMesh frame = scene.mesh->withPoints(scene.moved);
        for (; i < probes; ++i) {
            (void)frame.closestPoint(scene.nearPoints[i], noLimit);
            if (frame.hasFreshBvh()) {
                ++i;
                break;
            }
            ++settled;
        }
    }
    state.counters["settledShare"] = static_cast<double>(settled) / static_cast<double>(probes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

void BM_Ray(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    const ScalpMesh& mesh = *scene.mesh;
    (void)mesh.bvh();
    std::vector<float> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            // Starts at -1, the value the Embree case stores for a miss.
            float t = -1;
            mesh.intersectRay(scene.rayOrigins[i], scene.rayDirections[i], nullptr, &t);
            out[i] = t;
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

// ---- Embree 3 ----

using bench::EmbreeClosest;
using bench::embreeClosestTriangle;
using bench::EmbreeDevice;
using bench::EmbreeScene;

void BM_EmbreeBuild(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    // The device is chosen by thread count, so the one-thread and all-thread cases each ask for
    // their own.
    RTCDevice device = EmbreeDevice::get(threads.threads);
    for (auto _ : state)
        threads.peer([&] {
            // Built and destroyed inside the lambda, so the release of the scene is part of the
            // measured time, as it is for the trees in our own build case.
            EmbreeScene embree(device, *scene.mesh);
            benchmark::DoNotOptimize(embree.scene);
        });
}

void BM_EmbreeClosestPoint(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    // Built before the loop, so only the queries are timed.
    const EmbreeScene embree(EmbreeDevice::get(threads.threads), *scene.mesh);
    std::vector<SurfacePoint> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            const Vec3f& p = scene.nearPoints[i];
            // The context and query are set up per call on the stack: Embree takes both by
            // non-const pointer, so they must not be shared between threads.
            RTCPointQueryContext context;
            rtcInitPointQueryContext(&context);
            // The fields are x, y, z, time and radius. An infinite radius lets the search start
            // with the whole mesh in range.
            RTCPointQuery query{p.x, p.y, p.z, 0.0f, noLimit};
            // Passed through as the callback's user pointer. It starts with the largest float as
            // the best distance, so the first triangle tested can replace it.
            EmbreeClosest closest{scene.mesh.get(), std::numeric_limits<float>::max(), {}};
            rtcPointQuery(embree.scene, &query, &context, embreeClosestTriangle, &closest);
            // The same answer record as ours, normal included.
            SurfacePoint s = closest.best;
            s.position = scene.mesh->positionAt(s.location);
            s.normal = scene.mesh->normalAt(s.location);
            out[i] = s;
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

void BM_EmbreeRay(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    ThreadScope threads(state.range(1));
    const EmbreeScene embree(EmbreeDevice::get(threads.threads), *scene.mesh);
    std::vector<float> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            const Vec3f& o = scene.rayOrigins[i];
            const Vec3f& d = scene.rayDirections[i];
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            // Zeroes all fields first, so the ones not set below, such as the ray's time and
            // flags, have defined values.
            RTCRayHit rayHit{};
            rayHit.ray.org_x = o.x;
            rayHit.ray.org_y = o.y;
            rayHit.ray.org_z = o.z;
            rayHit.ray.dir_x = d.x;
            rayHit.ray.dir_y = d.y;
            rayHit.ray.dir_z = d.z;
            // The near and far limits cover the whole ray. As the direction is not normalised,
            // tfar comes back in units of its length, comparable with the t of our own ray query.
            rayHit.ray.tnear = 0.0f;
            rayHit.ray.tfar = noLimit;
            rayHit.ray.mask = ~0u;
            // Must be set after the zeroing, because 0 is a valid geometry id. Embree leaves this
            // field alone on a miss, and the test below depends on that.
            rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(embree.scene, &context, &rayHit);
            out[i] = rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1.0f : rayHit.ray.tfar;
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

// ---- CGAL AABB tree (double precision; it builds on one thread) ----

using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

// Widens each float to double, which is exact, so CGAL works on the same positions.
Kernel::Point_3 cgalPoint(const Vec3f& p) { return {p.x, p.y, p.z}; }

CgalTriangles cgalTriangles(const ScalpMesh& mesh) {
    CgalTriangles triangles;
    for (const auto& tri : mesh.triangles())
        triangles.emplace_back(cgalPoint(mesh.points()[tri[0]]), cgalPoint(mesh.points()[tri[1]]),
                               cgalPoint(mesh.points()[tri[2]]));
    return triangles;
}

// A tree ready for distance queries, built once per size.
struct CgalScene {
    // The tree's primitives hold iterators into this vector. It is declared before the tree so
    // that it is built first and destroyed last, and it must not be resized or replaced while the
    // tree is in use.
    CgalTriangles triangles;
    CgalTree tree;
    explicit CgalScene(const ScalpMesh& mesh) : triangles(cgalTriangles(mesh)) {
        tree.rebuild(triangles.begin(), triangles.end());
        // Builds the extra point search structure that gives closest-point queries a good starting
        // guess. It is done here so that it stays outside the timed queries.
        tree.accelerate_distance_queries();
    }
    // Handed out by reference: a copied CgalScene would have a tree still pointing into the
    // triangles of the original.
    static const CgalScene& get(int64_t triangles) {
        static const CgalScene small(*Scene::get(100000).mesh);
        if (triangles <= 100000)
            return small;
        static const CgalScene large(*Scene::get(1000000).mesh);
        return large;
    }
};

void BM_CgalBuild(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    // Conversion to CGAL's triangles is kept out of the timing, which covers only the tree and its
    // distance structure.
    const CgalTriangles triangles = cgalTriangles(*scene.mesh);
    for (auto _ : state) {
        CgalTree tree(triangles.begin(), triangles.end());
        tree.build();
        tree.accelerate_distance_queries();
        benchmark::DoNotOptimize(tree.size());
    }
}

void BM_CgalClosestPoint(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    const CgalScene& cgal = CgalScene::get(state.range(0));
    ThreadScope threads(state.range(1));
    std::vector<Kernel::Point_3> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            // The result pairs the closest point with its primitive; only the point is kept.
            // Unlike our query and the Embree one, no normal is computed.
            out[i] = cgal.tree.closest_point_and_primitive(cgalPoint(scene.nearPoints[i])).first;
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

void BM_CgalRay(benchmark::State& state) {
    const Scene& scene = Scene::get(state.range(0));
    const CgalScene& cgal = CgalScene::get(state.range(0));
    ThreadScope threads(state.range(1));
    std::vector<int> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            const Kernel::Ray_3 ray(cgalPoint(scene.rayOrigins[i]),
                                    Kernel::Vector_3(scene.rayDirections[i].x,
                                                     scene.rayDirections[i].y,
                                                     scene.rayDirections[i].z));
            // Asks for the nearest hit along the ray rather than just any hit, which is the work
            // the other two ray cases do. Only whether there was one is stored.
            const auto hit = cgal.tree.first_intersection(ray);
            out[i] = hit ? 1 : 0;
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

// ---- point index against nanoflann ----

struct PointCloud {
    std::vector<Vec3f> points;
    std::vector<Vec3f> queries;
    // A million points and the queries are drawn from the same cube, from -1 to 1 on each axis.
    // The queries continue the same random sequence, so they are not copies of the first points.
    PointCloud() {
        TestRandom random(11);
        for (std::size_t i = 0; i < 1000000; ++i)
            points.push_back({random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)});
        for (std::size_t i = 0; i < queryCount; ++i)
            queries.push_back(
                {random.between(-1, 1), random.between(-1, 1), random.between(-1, 1)});
    }
    static const PointCloud& get() {
        static const PointCloud cloud;
        return cloud;
    }
    // The dataset interface nanoflann reads.
    std::size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const {
        return d == 0 ? points[i].x : d == 1 ? points[i].y : points[i].z;
    }
    // Returning false tells nanoflann to compute the bounding box from the points itself.
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using NanoflannTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, PointCloud>, PointCloud,
                                        3, uint32_t>;

void BM_PointIndexBuild(benchmark::State& state) {
    const PointCloud& cloud = PointCloud::get();
    ThreadScope threads(state.range(0));
    for (auto _ : state) {
        const PointIndex index(cloud.points);
        benchmark::DoNotOptimize(index.order().data());
    }
}

void BM_NanoflannBuild(benchmark::State& state) {
    const PointCloud& cloud = PointCloud::get();
    for (auto _ : state) {
        // The tree refers to the cloud instead of copying it; the cloud is a static, so it
        // outlives every tree. The 10 is the largest number of points in a leaf.
        const NanoflannTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(&tree);
    }
}

void BM_PointIndexQuery(benchmark::State& state) {
    const PointCloud& cloud = PointCloud::get();
    // Built once for all argument combinations, before the thread limit is set and outside the
    // timing.
    static const PointIndex index(cloud.points);
    ThreadScope threads(state.range(0));
    const auto k = static_cast<std::size_t>(state.range(1));
    std::vector<std::size_t> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            // Room for 8 results, the largest k registered in threadAndKArgs. A larger k there
            // needs larger arrays here and in the nanoflann case.
            std::size_t found[8];
            float distances[8];
            index.nearest(cloud.queries[i], k, found, distances);
            // Keeps the last of the k results, so k must be at least 1.
            out[i] = found[k - 1];
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

void BM_NanoflannQuery(benchmark::State& state) {
    const PointCloud& cloud = PointCloud::get();
    static const NanoflannTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    ThreadScope threads(state.range(0));
    const auto k = static_cast<uint32_t>(state.range(1));
    std::vector<uint32_t> out(queryCount);
    for (auto _ : state)
        forQueries(queryCount, [&](std::size_t i) {
            uint32_t found[8];
            float distances[8];
            const float q[3] = {cloud.queries[i].x, cloud.queries[i].y, cloud.queries[i].z};
            tree.knnSearch(q, k, found, distances);
            out[i] = found[k - 1];
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queryCount));
}

// The thread count comes first here, unlike in sizeAndThreadArgs: range 0 is threads and range 1
// is k.
void threadAndKArgs(benchmark::internal::Benchmark* b) {
    for (const int threads : {1, 0})
        for (const int k : {1, 8})
            b->Args({threads, k});
    b->ArgNames({"threads", "k"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

// ---- surface graph, fronts and mirror ----

constexpr std::size_t distanceQueryCount = 1000000;

// Runs f once untimed (the thread-local front workspaces grow then), then times it.
template <class F>
void timeWarm(benchmark::State& state, const F& f) {
    f();
    for (auto _ : state)
        f();
}

// A bumpy sphere of 100,000 vertices with 1,000 seeds; fronts reach about 10 typical edges.
struct SurfaceScene {
    std::shared_ptr<const ScalpMesh> mesh;
    std::shared_ptr<const SurfaceGraph> graph;
    std::vector<StrandRoot> seeds;
    std::vector<float> radii;

    SurfaceScene() {
        mesh = std::make_shared<const ScalpMesh>(makeBumpySphere(250, 400));
        graph = std::make_shared<const SurfaceGraph>(*mesh);
        TestRandom random(11);
        // Seeds and radii are filled in step, so index i names the same front in both.
        for (int i = 0; i < 1000; ++i) {
            const float u = random.next(), v = random.next() * (1.0f - u);
            seeds.push_back(
                {static_cast<int32_t>(random.next() * static_cast<float>(mesh->triangles().size())),
                 u, v});
            radii.push_back(10.0f * graph->typicalEdge());
        }
    }
    static const SurfaceScene& get() {
        static const SurfaceScene scene;
        return scene;
    }
};

void BM_SurfaceGraphBuild(benchmark::State& state) {
    const SurfaceScene& scene = SurfaceScene::get();
    ThreadScope threads(state.range(0));
    for (auto _ : state) {
        const SurfaceGraph graph(*scene.mesh);
        benchmark::DoNotOptimize(graph.vertexCount());
    }
}

// The fronts a SurfaceFronts computes when none is cached, split the same way.
void BM_SurfaceFronts(benchmark::State& state) {
    const SurfaceScene& scene = SurfaceScene::get();
    ThreadScope threads(state.range(0));
    // One slot per seed, so parallel tasks do not touch each other's result. From the second pass
    // on, storing a front also releases the previous one.
    std::vector<std::shared_ptr<const SurfaceFront>> fronts(scene.seeds.size());
    timeWarm(state, [&] {
        parallelFor(
            0, scene.seeds.size(),
            [&](std::size_t i) {
                fronts[i] = scene.graph->computeFront(scene.seeds[i], scene.radii[i]);
            },
            1);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene.seeds.size()));
}

// The peer: a plain Dijkstra over the same neighbour arrays, stopped at the same radius.
void BM_RadiusDijkstra(benchmark::State& state) {
    const SurfaceScene& scene = SurfaceScene::get();
    const SurfaceGraph& graph = *scene.graph;
    ThreadScope threads(state.range(0));
    // Working storage kept per thread and reused across seeds, so that a search costs time only
    // for the vertices it reaches.
    struct Scratch {
        std::vector<float> distance;
        std::vector<uint32_t> touched;
        std::vector<std::pair<float, uint32_t>> heap;
    };
    std::vector<std::size_t> settled(scene.seeds.size());
    timeWarm(state, [&] {
        parallelFor(
            0, scene.seeds.size(),
            [&](std::size_t i) {
                thread_local Scratch s;
                // Fills the array only when it grows, which is on a thread's first seed. After
                // that it does nothing, and the search relies on the clean-up at its end having
                // put every entry back to noLimit.
                s.distance.resize(graph.vertexCount(), noLimit);
                const StrandRoot& seed = scene.seeds[i];
                const Vec3f p = graph.positionAt(seed);
                const auto relax = [&](uint32_t v, float d) {
                    // Written as a negated "less than" so that a NaN distance is turned away too.
                    // Equal distances are dropped as well, so a vertex is not queued twice with
                    // the same value.
                    if (!(d < s.distance[v]))
                        return;
                    // Still at noLimit means this is the first visit, so each vertex is listed
                    // once for the clean-up.
                    if (s.distance[v] == noLimit)
                        s.touched.push_back(v);
                    s.distance[v] = d;
                    s.heap.emplace_back(d, v);
                    // std::greater turns the standard max-heap into a min-heap, so the nearest
                    // vertex is popped first. The pop further down must use the same comparison.
                    std::push_heap(s.heap.begin(), s.heap.end(), std::greater<>());
                };
                // The seed lies inside a triangle, not on a vertex, so the search starts from all
                // three corners at their straight distances from it.
                for (int c = 0; c < 3; ++c) {
                    const uint32_t v = graph.corner(static_cast<std::size_t>(seed.face), c);
                    relax(v, length(graph.vertex(v) - p));
                }
                std::size_t count = 0;
                while (!s.heap.empty()) {
                    std::pop_heap(s.heap.begin(), s.heap.end(), std::greater<>());
                    const auto [d, v] = s.heap.back();
                    s.heap.pop_back();
                    // A vertex is queued again whenever its distance improves, and the old entry
                    // stays in the heap. If it was queued at 5 and later at 4, the entry with 4 is
                    // handled first and the one with 5 is skipped here.
                    if (d > s.distance[v])
                        continue;
                    ++count;
                    // Vertices past the radius are counted but not expanded, which ends the
                    // search. With a radius of 10, a vertex at 9.5 may queue a neighbour at 10.4;
                    // that neighbour is popped and counted, but adds nothing further.
                    if (d > scene.radii[i])
                        continue;
                    const auto neighbours = graph.neighborsOf(v);
                    const auto lengths = graph.edgeLengthsOf(v);
                    for (std::size_t k = 0; k < neighbours.size(); ++k)
                        relax(neighbours[k], d + lengths[k]);
                }
                // Restores only the entries this seed changed, instead of clearing 100,000
                // distances per seed. The heap needs no clearing, as the loop above runs until it
                // is empty.
                for (const uint32_t v : s.touched)
                    s.distance[v] = noLimit;
                s.touched.clear();
                settled[i] = count;
            },
            1);
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * scene.seeds.size()));
}

void BM_SurfaceDistanceTo(benchmark::State& state) {
    const SurfaceScene& scene = SurfaceScene::get();
    // The fronts and the queries are static: computed once, on the first call, and shared by both
    // thread counts.
    static const SurfaceFronts fronts(scene.graph, scene.seeds, scene.radii, nullptr);
    // Queries on triangles the fronts reached, each beside one seed.
    static const std::vector<FrontQuery> queries = [&] {
        std::vector<FrontQuery> q(distanceQueryCount);
        TestRandom random(5);
        for (std::size_t j = 0; j < distanceQueryCount; ++j) {
            // Query j belongs to front j modulo the number of seeds. The timed loop works out the
            // front in the same way, and the two must agree, or queries would be measured against
            // fronts far away from them.
            const SurfaceFront& front = *fronts.fronts()[j % scene.seeds.size()];
            const auto& record =
                front.records[static_cast<std::size_t>(random.next() *
                                                       static_cast<float>(front.records.size())) %
                              front.records.size()];
            const float u = random.next(), v = random.next() * (1.0f - u);
            // Takes the first triangle around a vertex the front reached, with a random point
            // inside it.
            q[j].location = {static_cast<int32_t>(scene.graph->trianglesOf(record.vertex)[0]), u,
                             v};
            q[j].position = scene.graph->positionAt(q[j].location);
        }
        return q;
    }();
    ThreadScope threads(state.range(0));
    // A copy for this run, so that nothing done to these records reaches the shared list.
    std::vector<FrontQuery> work = queries;
    std::vector<int32_t> kinds(distanceQueryCount);
    for (auto _ : state)
        forQueries(distanceQueryCount, [&](std::size_t j) {
            const std::size_t i = j % scene.seeds.size();
            // The squared straight distance to the seed is an input of distanceTo, so working it
            // out is part of the measured time.
            const float d2 = lengthSquared(work[j].position - fronts.fronts()[i]->position);
            kinds[j] = fronts.distanceTo(i, work[j], d2).kind;
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * distanceQueryCount));
}

void BM_ScalpMirrorBuild(benchmark::State& state) {
    const SurfaceScene& scene = SurfaceScene::get();
    ThreadScope threads(state.range(0));
    for (auto _ : state) {
        const ScalpMirror mirror(*scene.mesh);
        benchmark::DoNotOptimize(mirror.mirroredCount());
    }
}

} // namespace

BENCHMARK(BM_TreeBuild)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_EmbreeBuild)->Apply(sizeAndThreadArgs);
// One thread only, as this body neither reads the thread argument nor sets a thread count.
BENCHMARK(BM_CgalBuild)->Apply(sizeArgsOneThread);
BENCHMARK(BM_RefitWithPoints)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_ClosestPoint)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_ClosestPointRefitted)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_EmbreeClosestPoint)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_CgalClosestPoint)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_Ray)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_EmbreeRay)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_CgalRay)->Apply(sizeAndThreadArgs);
BENCHMARK(BM_PointIndexBuild)->Apply(threadArgs);
// Has no arguments, because the body reads none; the unit and real-time setting are therefore
// given here directly.
BENCHMARK(BM_NanoflannBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointIndexQuery)->Apply(threadAndKArgs);
BENCHMARK(BM_NanoflannQuery)->Apply(threadAndKArgs);
BENCHMARK(BM_SurfaceGraphBuild)->Apply(threadArgs);
BENCHMARK(BM_SurfaceFronts)->Apply(threadArgs);
BENCHMARK(BM_RadiusDijkstra)->Apply(threadArgs);
BENCHMARK(BM_SurfaceDistanceTo)->Apply(threadArgs);
BENCHMARK(BM_ScalpMirrorBuild)->Apply(threadArgs);

} // namespace velloran
