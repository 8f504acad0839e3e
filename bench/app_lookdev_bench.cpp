// The look-dev renderer's CPU tables, at 1 thread and at every hardware thread (argument 0):
// one change of environment kind (the 128 x 64 image, its coefficients, 8 median-cut lights
// and six prefiltered levels; goal <= 50 ms), the BRDF table, the pre-integrated skin table,
// the screen-space kernel rebuilt on a drag of the mean free path (goal <= 16 ms) and the
// detail normal map, and the stall of the first look-dev frame, which builds the BRDF table,
// the skin table and the detail map once (goal <= 100 ms at all threads).
//
// No package builds these tables. The machine's limit for the skin table is a bare parallel
// loop of as many asin and multiply-adds as its two strip tables take without skipping the
// rings inside each entry's distance (vsAsinLoop, goal <= 1.5x); the table should also be at
// least 5x faster at 8 threads than at 1.
//
// The hair and surface data: the full hair build of 100k and 1M strands of 32 points (widths,
// melanin and roots on a scalp, with and without point colours) in bytes written per second,
// beside a parallel memcpy of its output size into memory already touched, the machine's write
// bandwidth (vsMemcpy, goal <= 2.5x, i.e. >= 40 % of its bytes per second, at all threads; the
// build >= 6x faster at 8 threads than at 1) and into fresh memory (vsFreshMemcpy); 20 runs of
// 1 % of the strands rebuilt by the ranged build (vsFullBuild, goal <= 0.02); the occlusion
// bake of 50k points x 64 rays against a 100k-triangle head, a 20k-triangle prop and an eye,
// beside Embree 3's rtcOccluded1 on the same rays and meshes (goal >= 0.5x its rays per second
// at both thread counts; BM_OcclusionAgreement: >= 99.9 % of the rays blocked or open alike);
// and the surface mesh of an eye and of a 100k-triangle prop (goal < 30 ms on one thread).

#include "ThreadScope.h"
#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/HairBuffers.h"
#include "app/lookdev/ShadingTables.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/lookdev/SurfaceMaterial.h"
#include "app/lookdev/detail/OcclusionRays.h"
#include "embreeScalp.h"
#include "mesh/ScalpMesh.h"
#include "secondsSince.h"
#include "sphereRunningStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

using bench::secondsSince;
using bench::ThreadScope;

using Clock = std::chrono::steady_clock;

void BM_FirstFrameStall(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(brdfLookupTable(64, 128));
        benchmark::DoNotOptimize(preintegratedSkinTable(128, 64, 256));
        benchmark::DoNotOptimize(skinDetailNormals(256, 7));
        state.SetIterationTime(secondsSince(start));
    }
}

void BM_EnvironmentSet(benchmark::State& state) {
    const ThreadScope threads(state.range(1));
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const EnvironmentImage image = makeEnvironmentImage(kind, 128, 64);
        benchmark::DoNotOptimize(environmentIrradianceSh(image));
        benchmark::DoNotOptimize(environmentLights(image, 8));
        for (int k = 0; k < 6; ++k)
            benchmark::DoNotOptimize(prefilterEnvironment(image, k / 5.0f, std::max(128 >> k, 1),
                                                          std::max(64 >> k, 1),
                                                          std::min(64 << k, 1024)));
    }
}

void BM_BrdfLut(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(brdfLookupTable(64, 128));
}

// The strip tables' work without their structure: 4000 asin of a ratio and three
// multiply-adds for each of 2 x 2047 entries, in chunks of 16 entries as the tables run.
struct AsinLoop {
    double* sums; // 3 per entry

    void operator()(std::size_t entry) const {
        const double scale = static_cast<double>(entry + 1) / (2 * 2047 + 1);
        double r = 0.0, g = 0.0, b = 0.0;
        for (int q = 0; q < 4000; ++q) {
            const double share = std::asin((q + 0.5) / 4000.0 * scale);
            r += 0.3 * share;
            g += 0.5 * share;
            b += 0.2 * share;
        }
        double* out = sums + 3 * entry;
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
};

void BM_PreintegratedSkinTable(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    std::vector<double> sums(3 * 2 * 2047);
    const AsinLoop loop{sums.data()};
    double table = 0.0, floor = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(preintegratedSkinTable(128, 64, 256));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        table += seconds;
        start = Clock::now();
        parallelFor(0, 2 * 2047, loop, 16);
        benchmark::DoNotOptimize(sums.data());
        floor += secondsSince(start);
    }
    state.counters["vsAsinLoop"] = table / floor;
    state.counters["asinLoopMs"] = 1000.0 * floor / static_cast<double>(state.iterations());
}

void BM_SssKernel(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    const Vec3f d = SurfaceMaterial{}.sssMeanFreePath;
    for (auto _ : state)
        benchmark::DoNotOptimize(sssKernel(31, d, 5.0f * std::max({d.x, d.y, d.z})));
}

void BM_SkinDetailNormals(benchmark::State& state) {
    const ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(skinDetailNormals(256, 7));
}

// ---- Hair buffers ----

// A groom of `strands` strands of 32 points on a 20k-triangle scalp, every root valid, with
// tapered widths and melanin; `colored` adds point colours.
struct HairBenchGroom {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const StrandSet> plain;
    std::shared_ptr<const StrandSet> colored;

    explicit HairBenchGroom(uint64_t strands)
        : scalp(sphereSurface({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f, {}, 100, 100).mesh) {
        auto set = std::make_shared<StrandSet>(*bench::sphereRunningStrands(*scalp, strands, 32));
        std::vector<float>& widths = set->widths.mutate(set->arrayMutex);
        parallelFor(
            0, widths.size(),
            [&](std::size_t p) { widths[p] = 0.01f * (1.0f - static_cast<float>(p % 32) / 32); },
            65536);
        std::vector<float>& melanin = set->addStrandChannel("melanin", 0.35f);
        for (std::size_t s = 0; s < melanin.size(); ++s)
            melanin[s] = static_cast<float>(s % 100) / 100.0f;
        plain = set;
        auto withColor = std::make_shared<StrandSet>(*set);
        for (const char* name : {"colorR", "colorG", "colorB"}) {
            std::vector<float>& values = withColor->addPointChannel(name, 0.0f);
            parallelFor(
                0, values.size(),
                [&](std::size_t p) { values[p] = static_cast<float>(p % 7) / 7.0f; }, 65536);
        }
        colored = withColor;
    }

    static const HairBenchGroom& get(int64_t strands) {
        if (strands <= 100000) {
            static const HairBenchGroom small(100000);
            return small;
        }
        static const HairBenchGroom large(1000000);
        return large;
    }
};

uint64_t hairBufferBytes(const HairBuffers& b) {
    return 4 * (b.pointTexels.size() + b.strandTexels.size() + b.colorTexels.size() +
                b.stripIndices.size() + b.triangleIndices.size());
}

// Copies the buffers' bytes one after the other into `destination`.
void copyHairBuffers(const HairBuffers& b, char* destination) {
    const auto copy = [&destination](const auto& values) {
        const std::size_t bytes = values.size() * sizeof(values[0]);
        parallelCopy(destination, values.data(), bytes);
        destination += bytes;
    };
    copy(b.pointTexels);
    copy(b.strandTexels);
    copy(b.colorTexels);
    copy(b.stripIndices);
    copy(b.triangleIndices);
}

void BM_BuildHairBuffers(benchmark::State& state) {
    const HairBenchGroom& groom = HairBenchGroom::get(state.range(0));
    const StrandSet& strands = state.range(1) ? *groom.colored : *groom.plain;
    strands.extent(); // cached by the set, as an evaluated groom has it
    const ThreadScope threads(state.range(2));
    const uint64_t bytes = hairBufferBytes(buildHairBuffers(strands, groom.scalp.get()));
    std::vector<char> warm(bytes, 1);
    double build = 0.0, copyWarm = 0.0, copyFresh = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        HairBuffers b = buildHairBuffers(strands, groom.scalp.get());
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        build += seconds;
        benchmark::DoNotOptimize(b.pointTexels.data());

        start = Clock::now();
        copyHairBuffers(b, warm.data());
        copyWarm += secondsSince(start);
        start = Clock::now();
        {
            HairTexels fresh(bytes / sizeof(float));
            copyHairBuffers(b, reinterpret_cast<char*>(fresh.data()));
            benchmark::DoNotOptimize(fresh.data());
        }
        copyFresh += secondsSince(start);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["bytesPerPoint"] =
        static_cast<double>(bytes) / static_cast<double>(strands.pointCount());
    state.counters["vsMemcpy"] = build / copyWarm;
    state.counters["vsFreshMemcpy"] = build / copyFresh;
}

// 20 runs of 1 / 2000 of the strands each, spread over the set, into reused vectors.
void BM_BuildHairRange(benchmark::State& state) {
    const HairBenchGroom& groom = HairBenchGroom::get(state.range(0));
    const StrandSet& strands = *groom.colored;
    const ThreadScope threads(state.range(1));
    const uint64_t count = strands.strandCount(), runLength = count / 2000;
    Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(buildHairBuffers(strands, groom.scalp.get()).pointTexels.data());
    const double full = secondsSince(start);
    HairTexels points, strandTexels, colors;
    double ranged = 0.0;
    for (auto _ : state) {
        start = Clock::now();
        for (uint64_t r = 0; r < 20; ++r) {
            const uint64_t first = r * (count / 20);
            buildHairRange(strands, groom.scalp.get(), first, first + runLength, points,
                           strandTexels, nullptr, &colors);
            benchmark::DoNotOptimize(points.data());
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        ranged += seconds;
    }
    state.counters["vsFullBuild"] = ranged / static_cast<double>(state.iterations()) / full;
}

// ---- Occlusion ----

constexpr int occlusionRays = 64;

// A bumpy 100k-triangle head of about 50k points, a 20k-triangle prop against its side and an
// eye set into its front.
struct OcclusionScene {
    std::shared_ptr<const ScalpMesh> head;
    std::vector<std::shared_ptr<const ScalpMesh>> occluders;
    float maxDistance = 0.0f;

    OcclusionScene() {
        const Surface sphere = sphereSurface({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f, {}, 250, 200);
        std::vector<Vec3f> points = sphere.mesh->points();
        for (Vec3f& p : points)
            p = p * (1.0f + 0.1f * std::sin(7 * p.x) * std::sin(5 * p.y) * std::sin(3 * p.z));
        std::vector<ScalpMesh::Triangle> triangles = sphere.mesh->triangles();
        head = std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
        const auto prop = sphereSurface({1.3f, 0.3f, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f, {}, 100, 100);
        const auto eye =
            sphereSurface({0.35f, 0.1f, 0.9f}, {0, 0, 1}, {0, 1, 0}, 0.15f, {}, 48, 64);
        occluders = {head, prop.mesh, eye.mesh};
        maxDistance = 1.5f; // half the scene's diagonal
        // Trees built now, as Embree's scene is built before its timing.
        for (const auto& occluder : occluders)
            occluder->intersectRay({0, 0, 0}, {0, 0, 1});
    }

    static const OcclusionScene& get() {
        static const OcclusionScene scene;
        return scene;
    }
};

// The occluders in one Embree scene, each a triangle geometry as in embreeScalp.h.
struct EmbreeOccluders {
    RTCScene scene;

    EmbreeOccluders(RTCDevice device, const std::vector<std::shared_ptr<const ScalpMesh>>& meshes)
        : scene(rtcNewScene(device)) {
        for (const auto& mesh : meshes) {
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            auto* vertices = static_cast<float*>(
                rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                        3 * sizeof(float), mesh->points().size()));
            for (std::size_t i = 0; i < mesh->points().size(); ++i) {
                vertices[3 * i] = mesh->points()[i].x;
                vertices[3 * i + 1] = mesh->points()[i].y;
                vertices[3 * i + 2] = mesh->points()[i].z;
            }
            auto* indices = static_cast<unsigned*>(
                rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                        3 * sizeof(unsigned), mesh->triangles().size()));
            for (std::size_t t = 0; t < mesh->triangles().size(); ++t)
                for (std::size_t k = 0; k < 3; ++k)
                    indices[3 * t + k] = static_cast<unsigned>(mesh->triangles()[t][k]);
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(scene, geometry);
            rtcReleaseGeometry(geometry);
        }
        rtcCommitScene(scene);
    }
    ~EmbreeOccluders() { rtcReleaseScene(scene); }
    EmbreeOccluders(const EmbreeOccluders&) = delete;
    EmbreeOccluders& operator=(const EmbreeOccluders&) = delete;

    bool blocked(const Vec3f& origin, const Vec3f& direction, float maxDistance) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray{};
        ray.org_x = origin.x;
        ray.org_y = origin.y;
        ray.org_z = origin.z;
        ray.dir_x = direction.x;
        ray.dir_y = direction.y;
        ray.dir_z = direction.z;
        ray.tnear = 0.0f;
        ray.tfar = maxDistance;
        ray.mask = ~0u;
        rtcOccluded1(scene, &context, &ray);
        return ray.tfar < 0.0f;
    }
};

// The bake's rays of every point of the mesh, cast by `blocked`: the open share per point.
template <class Blocked>
std::vector<float> occlusionBy(const ScalpMesh& mesh, float maxDistance, const Blocked& blocked) {
    const std::vector<Vec3f> normals = vertexNormals(mesh);
    std::vector<float> open(mesh.points().size());
    parallelFor(
        0, open.size(),
        [&](std::size_t a) {
            const detail::OcclusionRays hemisphere(normals[a]);
            const Vec3f origin = mesh.points()[a] + normals[a] * (0.001f * maxDistance);
            int hits = 0;
            for (int i = 0; i < occlusionRays; ++i)
                hits += blocked(origin, hemisphere.direction(a, i, occlusionRays));
            open[a] = 1.0f - static_cast<float>(hits) / occlusionRays;
        },
        64);
    return open;
}

void BM_VertexOcclusion(benchmark::State& state) {
    const OcclusionScene& scene = OcclusionScene::get();
    const ThreadScope threads(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vertexOcclusion(*scene.head, scene.occluders, occlusionRays, scene.maxDistance));
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * scene.head->points().size() * occlusionRays));
}

void BM_EmbreeOcclusion(benchmark::State& state) {
    const OcclusionScene& scene = OcclusionScene::get();
    const ThreadScope threads(state.range(0));
    const EmbreeOccluders embree(bench::EmbreeDevice::get(static_cast<std::size_t>(state.range(0))),
                                 scene.occluders);
    const float reach = scene.maxDistance;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            occlusionBy(*scene.head, reach, [&](const Vec3f& o, const Vec3f& d) {
                return embree.blocked(o, d, reach);
            }));
    state.SetItemsProcessed(
        static_cast<int64_t>(state.iterations() * scene.head->points().size() * occlusionRays));
}

// Every ray cast both ways: the share that agrees on blocked or open (goal >= 0.999), and
// whether our per-ray answers add up to the bake's own result.
void BM_OcclusionAgreement(benchmark::State& state) {
    const OcclusionScene& scene = OcclusionScene::get();
    const EmbreeOccluders embree(bench::EmbreeDevice::get(0), scene.occluders);
    const float reach = scene.maxDistance;
    std::atomic<int64_t> disagreeing{0};
    std::vector<float> ours;
    for (auto _ : state)
        ours = occlusionBy(*scene.head, reach, [&](const Vec3f& o, const Vec3f& d) {
            bool blocked = false;
            for (const auto& occluder : scene.occluders) {
                float t = 0.0f;
                if (occluder->intersectRay(o, d, nullptr, &t) && t < reach) {
                    blocked = true;
                    break;
                }
            }
            if (blocked != embree.blocked(o, d, reach))
                disagreeing.fetch_add(1, std::memory_order_relaxed);
            return blocked;
        });
    const double rays =
        static_cast<double>(state.iterations() * scene.head->points().size() * occlusionRays);
    state.counters["agreement"] = 1.0 - static_cast<double>(disagreeing.load()) / rays;
    state.counters["matchesBake"] =
        ours == vertexOcclusion(*scene.head, scene.occluders, occlusionRays, reach) ? 1 : 0;
}

// ---- Surface meshes ----

void BM_BuildSurfaceMesh(benchmark::State& state) {
    const Surface surface =
        state.range(0) == 0
            ? sphereSurface({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.2f, {}, 48, 64)
            : sphereSurface({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1.0f, {}, 250, 200); // 100k
    const ThreadScope threads(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSurfaceMesh(surface));
    state.counters["triangles"] = static_cast<double>(surface.mesh->triangles().size());
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);
}

// The stall is the first build in the process: run once per thread count, all threads first.
BENCHMARK(BM_FirstFrameStall)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("threads")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentSet)
    ->ArgsProduct({{1, 2, 3, 4}, {1, 0}})
    ->ArgNames({"kind", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BrdfLut)->Apply(threadArgs)->UseRealTime();
BENCHMARK(BM_PreintegratedSkinTable)->Apply(threadArgs)->UseManualTime();
BENCHMARK(BM_SssKernel)->Apply(threadArgs)->UseRealTime();
BENCHMARK(BM_SkinDetailNormals)->Apply(threadArgs)->UseRealTime();
BENCHMARK(BM_BuildHairBuffers)
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {1, 0}})
    ->ArgNames({"strands", "color", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildHairRange)
    ->ArgsProduct({{100000, 1000000}, {1, 0}})
    ->ArgNames({"strands", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexOcclusion)->Apply(threadArgs)->UseRealTime();
BENCHMARK(BM_EmbreeOcclusion)->Apply(threadArgs)->UseRealTime();
BENCHMARK(BM_OcclusionAgreement)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSurfaceMesh)->Arg(0)->Arg(1)->ArgName("prop")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran::app
