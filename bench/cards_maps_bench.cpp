// Card-map export and the scalp bake at 1 thread and at all threads (argument 0): writeMapImage
// of each built-in preset from synthetic maps at 2048 and 4096 beside writeImageFile alone on
// the same packed pixels; each file's resolveMapChannels beside a plain strided copy of the
// same floats; bakeScalpTexture at 2048 of 100,000 strands of 16 points on a 20,000-triangle
// scalp.
#include "cards/bakeScalpTexture.h"
#include "cards/builtinCardMapPresets.h"
#include "cards/resolveMapChannels.h"
#include "cards/writeMapImage.h"
#include "images/imageFormats.h"
#include "images/writeImageFile.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace velloran {
namespace {

// Each size is built on first request and kept for the life of the process, so later cases reuse
// the same texels. The lookup takes no lock, and each benchmark here fetches its reference before
// withThreads starts the timed work, which also keeps the building out of the timing. A set holds
// 19 floats per texel, about 1.28 GB at 4096.
const CardMaps& syntheticMaps(int32_t size) {
    static std::map<int32_t, std::unique_ptr<CardMaps>> cache;
    // Indexing inserts a null pointer for a new size, and the reference lets the assignment below
    // fill that cache slot directly.
    std::unique_ptr<CardMaps>& maps = cache[size];
    if (maps)
        return *maps;
    maps = std::make_unique<CardMaps>();
    maps->size = size;
    const auto n = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    for (std::vector<float>* map :
         {&maps->coverage, &maps->depth, &maps->ao, &maps->rootU, &maps->rootV, &maps->seed,
          &maps->rootToTip, &maps->clumpId, &maps->iridescence, &maps->thickness}) {
        map->resize(n);
        // The product is taken in std::size_t and reduced to 0..999, which gives values from 0 to
        // 0.999: texel 1 gets 0.761 and texel 2 gets 0.522. The pattern is deterministic, so runs
        // compare on equal input.
        for (std::size_t t = 0; t < n; ++t)
            (*map)[t] = static_cast<float>((t * 2654435761u) % 1000u) * 0.001f;
    }
    // Three interleaved floats per texel, again from 0 to 0.999. These tangents and normals are
    // therefore neither unit length nor ever negative.
    for (std::vector<float>* map : {&maps->tangent, &maps->normal, &maps->color}) {
        map->resize(n * 3);
        for (std::size_t t = 0; t < n * 3; ++t)
            (*map)[t] = static_cast<float>((t * 40503u) % 1000u) * 0.001f;
    }
    return *maps;
}

// Both write benchmarks put their files here and delete the whole folder when they finish, so
// nothing that must survive belongs in it.
std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / "velloran_cards_maps_bench";
}

// Runs body once per iteration under the thread count in argument 0. runWithThreads takes a plain
// function pointer and a void* context, so the captureless lambda receives the address of body and
// calls through it. The const_cast only satisfies the void* parameter, as the lambda restores
// const before the call.
void withThreads(benchmark::State& state, const std::function<void()>& body) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
        runWithThreads(
            threads, [](void* ctx) { (*static_cast<const std::function<void()>*>(ctx))(); },
            const_cast<std::function<void()>*>(&body));
}

void BM_WriteMapImage(benchmark::State& state) {
    const CardMaps& maps = syntheticMaps(static_cast<int32_t>(state.range(1)));
    // The index is not checked here, so the preset list must keep at least four entries for the
    // arguments 0 to 3 registered below.
    const CardMapPreset& preset = builtinCardMapPresets()[static_cast<std::size_t>(state.range(2))];
    const std::string folder = benchFolder().string();
    withThreads(state, [&] { writeMapImage(maps, preset, CardMapOptions(), folder, "bench"); });
    std::filesystem::remove_all(benchFolder());
}
// The product gives 2 x 2 x 4 = 16 cases. Real time is measured because CPU time of the calling
// thread would miss work done on other threads.
BENCHMARK(BM_WriteMapImage)
    ->ArgsProduct({{1, 0}, {2048, 4096}, {0, 1, 2, 3}})
    ->ArgNames({"threads", "size", "preset"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The writers alone on the pixels writeMapImage packs.
void BM_WriteImageFileAlone(benchmark::State& state) {
    const CardMaps& maps = syntheticMaps(static_cast<int32_t>(state.range(1)));
    const CardMapPreset& preset = builtinCardMapPresets()[static_cast<std::size_t>(state.range(2))];
    // Channel count and pixels of each file, resolved before the loop so that only writeImageFile
    // is timed.
    std::vector<std::pair<int32_t, std::vector<float>>> files;
    std::vector<float> translucency;
    for (const CardMapFile& file : preset.files) {
        // Reset for each file, so a count left by the previous file can't pass the check below.
        int32_t channels = 0;
        std::vector<float> pixels =
            resolveMapChannels(maps, file, preset.normal, preset.format, channels, translucency);
        // A file that resolves to zero channels has no pixels to write and is left out.
        if (channels > 0)
            files.emplace_back(channels, std::move(pixels));
    }
    std::filesystem::create_directories(benchFolder());
    // All files of the preset go to this one path in turn. The folder is created first, outside
    // the timing.
    const std::string path = (benchFolder() / "alone").string();
    withThreads(state, [&] {
        for (const auto& [channels, pixels] : files)
            writeImageFile(path, preset.format, 8, maps.size, maps.size, channels, pixels);
    });
    std::filesystem::remove_all(benchFolder());
}
BENCHMARK(BM_WriteImageFileAlone)
    ->ArgsProduct({{1, 0}, {2048, 4096}, {0, 1, 2, 3}})
    ->ArgNames({"threads", "size", "preset"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every file of "Separate maps (all)" resolved (the translucency cache filled beforehand).
void BM_ResolveMapChannels(benchmark::State& state) {
    const CardMaps& maps = syntheticMaps(static_cast<int32_t>(state.range(1)));
    const CardMapPreset& preset = builtinCardMapPresets()[3];
    // One float per texel, declared outside the timed body so that it stays filled across
    // iterations.
    std::vector<float> translucency(maps.coverage.size(), 0.5f);
    withThreads(state, [&] {
        for (const CardMapFile& file : preset.files) {
            int32_t channels = 0;
            // The returned pixels are allocated and freed inside the timed body, as they are in
            // BM_StridedCopy, so both sides carry that cost.
            benchmark::DoNotOptimize(
                resolveMapChannels(maps, file, preset.normal, "png", channels, translucency));
        }
    });
}
BENCHMARK(BM_ResolveMapChannels)
    ->ArgsProduct({{1, 0}, {2048, 4096}})
    ->ArgNames({"threads", "size"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same files as plain strided copies of one map into fresh zeroed pixels.
void BM_StridedCopy(benchmark::State& state) {
    const CardMaps& maps = syntheticMaps(static_cast<int32_t>(state.range(1)));
    const CardMapPreset& preset = builtinCardMapPresets()[3];
    const std::size_t n = maps.coverage.size();
    withThreads(state, [&] {
        for (const CardMapFile& file : preset.files) {
            // A two-channel file gets three floats per pixel, and the third keeps its 0.0f.
            const std::size_t count = file.channels.size() == 2 ? 3 : file.channels.size();
            std::vector<float> pixels(n * count, 0.0f);
            // One parallel pass per channel. Texel t writes only float t * count + c, for example
            // 2 * 3 + 1 = 7, so threads never touch the same element and need no lock.
            for (std::size_t c = 0; c < file.channels.size(); ++c)
                parallelFor(
                    0, n, [&](std::size_t t) { pixels[t * count + c] = maps.depth[t]; }, 16 * 2048);
            benchmark::DoNotOptimize(pixels.data());
        }
    });
}
BENCHMARK(BM_StridedCopy)
    ->ArgsProduct({{1, 0}, {2048, 4096}})
    ->ArgNames({"threads", "size"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 100 x 100 quad grid over a unit sphere's upper half (20,000 triangles) with planar UVs and
// 100,000 strands of 16 points leaning over it.
struct ScalpScene {
    ScalpMesh scalp;
    StrandSet strands;

    ScalpScene() {
        constexpr int side = 100;
        std::vector<Vec3f> points;
        std::vector<ScalpMesh::Triangle> triangles;
        std::vector<ScalpMesh::Uv> uvs;
        // Maps grid indices to a rippled square from -1 to 1 in x and z. The root formula further
        // down repeats this expression, so change both together or the strands leave the surface.
        const auto at = [](int i, int j) {
            const float u = static_cast<float>(i) / side;
            const float v = static_cast<float>(j) / side;
            return Vec3f{u * 2 - 1, 0.3f * std::sin(3.0f * u) * std::cos(2.0f * v), v * 2 - 1};
        };
        // Points are stored row by row with i fastest. The corner indices and the UV arithmetic
        // below both depend on this order.
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i)
                points.push_back(at(i, j));
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                // For i = 2, j = 1 the corners are a = 103, b = 104, c = 204 and d = 205, and the
                // two triangles share the diagonal a-d.
                const int a = j * (side + 1) + i;
                const int b = a + 1;
                const int c = a + side + 1;
                const int d = c + 1;
                for (const ScalpMesh::Triangle& t :
                     {ScalpMesh::Triangle{a, b, d}, ScalpMesh::Triangle{a, d, c}}) {
                    triangles.push_back(t);
                    // UVs go in per triangle corner, in the same order as the triangles, 60,000 in
                    // all. The remainder and the integer quotient by 101 recover column and row:
                    // corner 204 is column 2, row 2, so its UV is (0.02, 0.02).
                    for (const int corner : t)
                        uvs.push_back({static_cast<float>(corner % (side + 1)) / side,
                                       static_cast<float>(corner / (side + 1)) / side});
                }
            }
        scalp = ScalpMesh(std::move(points), std::move(triangles));
        scalp.setCornerUvs(std::move(uvs));
        std::vector<Vec3f> strand(16);
        // The two moduli share no factor, so no (u, v) pair repeats within the 100,000 strands.
        // Strand 1 lands near (0.791, 0.463).
        for (uint64_t s = 0; s < 100000; ++s) {
            const float u = static_cast<float>((s * 7919u) % 10007u) / 10007.0f;
            const float v = static_cast<float>((s * 104729u) % 10009u) / 10009.0f;
            const Vec3f root{u * 2 - 1, 0.3f * std::sin(3.0f * u) * std::cos(2.0f * v), v * 2 - 1};
            // Each strand is a straight line of equal steps, with its tip offset from the root by
            // (0.30, 0.06, 0.15).
            for (int p = 0; p < 16; ++p)
                strand[p] = root + Vec3f{0.02f * p, 0.004f * p, 0.01f * p};
            strands.addStrand(s, strand, {}, {});
        }
    }
};

void BM_BakeScalpTexture(benchmark::State& state) {
    // Static, so both thread cases bake the same scene and its construction stays outside the
    // timed loop.
    static const ScalpScene scene;
    ScalpBakeSettings settings;
    settings.size = 2048;
    withThreads(state, [&] {
        benchmark::DoNotOptimize(bakeScalpTexture(scene.strands, scene.scalp, settings));
    });
}
BENCHMARK(BM_BakeScalpTexture)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace velloran
