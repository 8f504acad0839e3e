// Painting scalp maps on a 50k-triangle UV-mapped grid: texel tables built cold, texture dabs
// (stamp and smooth) of 1 % and 10 % of a 2048 x 2048 map with the preview update after them,
// welding a million points beside nanoflann's radius queries, saving a 4096 x 4096 gray paint
// beside libpng at level 0 writing the same bytes, and projecting a texture onto a moved scalp.
// Thread arguments: 1 and 0 (every hardware thread).

#include "images/SurfaceTopology.h"
#include "images/TexelTable.h"
#include "images/Texture.h"
#include "images/TexturePaint.h"
#include "images/TexturePreview.h"
#include "images/projectTexture.h"
#include "mesh/ScalpMesh.h"
#include "nanoflannPoints.h"
#include "strands/parallelFor.h"
#include "uvGridScalp.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>

namespace velloran {
namespace {

// Built on the first call and kept for the whole process, so every benchmark that calls this works
// on one and the same mesh object. 158 x 158 cells of two triangles give the 49,928.
const ScalpMesh& scalp() {
    static const auto mesh = bench::uvGridScalp(158); // 49 928 triangles
    return *mesh;
}

void TexelTableCold(benchmark::State& state) {
    // A named object, so that it lives until the function returns. A temporary would be destroyed
    // before the loop starts.
    const bench::BenchThreads threads(state);
    const auto size = static_cast<int32_t>(state.range(1));
    // Asked for ahead of the loop so that the topology is not first requested inside the timing.
    // The loop calls TexelTable::build directly, which makes a table in every iteration, where a
    // shared lookup could hand back an earlier one.
    sharedSurfaceTopology(scalp());
    for (auto _ : state) {
        auto table = TexelTable::build(scalp(), size, size);
        benchmark::DoNotOptimize(table->coveredCount);
    }
    state.SetLabel(std::to_string(size) + "^2");
}
// Four runs: 1 and all threads, each at both sizes. Real time is used because work done on other
// threads would not show in the main thread's CPU time.
BENCHMARK(TexelTableCold)
    ->ArgsProduct({{1, 0}, {2048, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The radius of a dab covering `share` of the unit square.
float dabRadius(double share) { return static_cast<float>(std::sqrt(share / std::numbers::pi)); }

// One paint for all dab and preview runs. It starts at 0.5 everywhere, but its content carries
// over, so a later run starts from what the earlier ones painted.
TexturePaint& paint2048() {
    static TexturePaint paint(scalp(), 2048, 2048, 0.5f);
    return paint;
}

void Dab(benchmark::State& state, bool smooth) {
    const bench::BenchThreads threads(state);
    // The second argument is a percentage: 1 gives a radius of sqrt(0.01 / pi), about 0.056, and
    // 10 gives about 0.178.
    const float radius = dabRadius(static_cast<double>(state.range(1)) / 100.0);
    TexturePaint& paint = paint2048();
    const Vec3f centre = paint.position(1024, 1024);
    float value = 0.0f;
    for (auto _ : state) {
        // Found again in each iteration, so the time of a dab includes the search for its texels
        // as well as the change to the pixels.
        const std::vector<TexelWeight> weights =
            brushTexelWeights(paint, centre, radius, {}, false);
        // Runs 1, 0, 1, 0 and so on, so that no stamp repeats the value of the one before it.
        // Smoothing ignores it and works on the result of the previous smoothing.
        value = 1.0f - value;
        const int64_t changed = smooth ? paint.smooth(weights, 0.5f, 1)
                                       : paint.stamp(weights, 0.5f, {value, 0, 0, 0}, 1);
        benchmark::DoNotOptimize(changed);
        state.counters["texels"] = static_cast<double>(weights.size());
    }
    // The paint outlives this run, so its dirty record is taken here instead of being left to the
    // next benchmark that uses it.
    paint.takeDirty();
}
void DabStamp(benchmark::State& state) { Dab(state, false); }
void DabSmooth(benchmark::State& state) { Dab(state, true); }
BENCHMARK(DabStamp)->ArgsProduct({{1, 0}, {1, 10}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DabSmooth)->ArgsProduct({{1, 0}, {1, 10}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The preview update after a 1 % stamp dab (second argument 1), or a full update (0: the view
// changes every time, so the whole picture is converted).
void PreviewUpdate(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    TexturePaint& paint = paint2048();
    TexturePreview preview;
    preview.update(paint, {});
    const bool afterDab = state.range(1) == 1;
    // The stamp is the same in every iteration, so its weights are computed once, outside the
    // timing.
    const std::vector<TexelWeight> weights =
        brushTexelWeights(paint, paint.position(1024, 1024), dabRadius(0.01), {}, false);
    float value = 0.0f;
    bool alpha = true;
    for (auto _ : state) {
        // The stamp only prepares the update and is kept out of the measured time.
        state.PauseTiming();
        value = 1.0f - value;
        paint.stamp(weights, 0.5f, {value, 0, 0, 0}, 1);
        // With argument 1 the view stays the same from one iteration to the next and only the dab
        // differs. With 0 alpha flips, false then true, so each view differs from the last.
        alpha = afterDab ? alpha : !alpha;
        state.ResumeTiming();
        benchmark::DoNotOptimize(preview.update(paint, {1, -1, alpha}));
    }
}
BENCHMARK(PreviewUpdate)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A million points, every fourth a copy of an earlier one moved by a tenth of the tolerance.
const std::vector<Vec3f>& weldPoints() {
    static const std::vector<Vec3f> points = [] {
        // A fixed seed, so both weld benchmarks see the same points in every process.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<Vec3f> p;
        p.reserve(1000000);
        while (p.size() < 1000000) {
            if (p.size() % 4 == 3) {
                // Index 3 copies point 0, index 7 copies point 4: always the first of the three
                // random points just before it, never another copy.
                const Vec3f& earlier = p[p.size() - 3];
                // The shift survives rounding: floats between 0.5 and 1 are about 6e-8 apart, so
                // there it becomes two steps, about 1.2e-7.
                p.push_back(earlier + Vec3f{1e-7f, 0, 0});
            } else {
                p.push_back({unit(random), unit(random), unit(random)});
            }
        }
        return p;
    }();
    return points;
}

void WeldVertices(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(weldVertices(weldPoints()).data());
}
BENCHMARK(WeldVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same weld by nanoflann: the tree over all points, then each point in order takes the
// lowest-numbered representative within the tolerance.
void WeldNanoflann(benchmark::State& state) {
    const std::vector<Vec3f>& points = weldPoints();
    // sqrt(3) is the diagonal of the unit cube the points fill, which makes the tolerance about
    // 1.7e-6.
    const float eps = 1e-6f * std::sqrt(3.0f);
    for (auto _ : state) {
        const bench::NanoflannPoints dataset{points};
        // The tree refers to the dataset without copying it, so the dataset is declared first and
        // destroyed last. 10 is the largest number of points in a leaf.
        bench::NanoflannPointTree tree(3, dataset, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        std::vector<int32_t> weld(points.size());
        std::vector<uint8_t> representative(points.size(), 0);
        std::vector<std::pair<uint32_t, float>> found;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float query[3] = {points[i].x, points[i].y, points[i].z};
            // The radius goes in squared, as nanoflann compares squared distances for L2. Each
            // search clears the list but keeps its storage.
            tree.radiusSearch(query, eps * eps, found, nanoflann::SearchParams());
            // A point starts as its own representative and gives way only to an earlier one. Point
            // 3 finds points 0 and 3, so weld[3] = 0 and it is not a representative. Since only
            // representatives are accepted, weld[weld[i]] == weld[i] holds and no chains form.
            // Each step reads the flags of earlier points, so the order matters.
            auto best = static_cast<int32_t>(i);
            for (const auto& item : found)
                if (item.first < i && representative[item.first])
                    best = std::min(best, static_cast<int32_t>(item.first));
            weld[i] = best;
            representative[i] = best == static_cast<int32_t>(i);
        }
        benchmark::DoNotOptimize(weld.data());
    }
}
BENCHMARK(WeldNanoflann)->Unit(benchmark::kMillisecond)->UseRealTime();

TexturePaint& paint4096() {
    static TexturePaint paint = [] {
        TexturePaint p(scalp(), 4096, 4096, 0.0f);
        std::vector<float>& pixels = p.mutablePixels();
        // Since 251 is prime and does not divide 7919, the values run through all 251 steps from 0
        // to 1 before repeating: 0, 0.552, 0.1 and so on.
        for (std::size_t t = 0; t < pixels.size(); ++t)
            pixels[t] = static_cast<float>((t * 7919) % 251) / 250.0f;
        return p;
    }();
    return paint;
}

std::string scratchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void SavePng(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    const std::string path = scratchPath("velloran_painting_bench_ours.png");
    const TexturePaint& paint = paint4096();
    for (auto _ : state)
        paint.savePng(path, 8);
    std::filesystem::remove(path);
}
BENCHMARK(SavePng)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// libpng at level 0, unfiltered, writing the same padded bytes to a file.
void SavePngLibpng(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    const std::string path = scratchPath("velloran_painting_bench_libpng.png");
    const TexturePaint& paint = paint4096();
    for (auto _ : state) {
        // Inside the loop, so that making the bytes counts here as it does in a save from the
        // paint itself.
        const std::vector<uint8_t> bytes = paint.paddedBytes(8);
        FILE* file = std::fopen(path.c_str(), "wb");
        // With null handlers libpng uses its default error function, which jumps back to the
        // setjmp below.
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)))
            state.SkipWithError("libpng failed");
        png_init_io(png, file);
        // Level 0 stores the data uncompressed, and without a filter each row is its plain bytes
        // after one filter byte.
        png_set_compression_level(png, 0);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_IHDR(png, info, 4096, 4096, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // At 8 bits of gray a pixel is one byte, so rows lie 4096 bytes apart. libpng writes them
        // on the calling thread, whatever the thread argument.
        for (std::size_t y = 0; y < 4096; ++y)
            png_write_row(png, bytes.data() + y * 4096);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        // libpng does not close a file given to png_init_io. Closing it also flushes the stdio
        // buffer, and that is part of the measured time.
        std::fclose(file);
    }
    std::filesystem::remove(path);
}
BENCHMARK(SavePngLibpng)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProjectTextureClosest(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    static const auto moved = bench::uvGridScalp(158, 0.01f);
    std::vector<float> pixels(2048 * 2048 * 4);
    // Four channels per pixel, so the ramp from 0 to 1 repeats every 64 pixels.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>(i % 256) / 255.0f;
    const Texture texture(2048, 2048, std::move(pixels), 8);
    // Requested before the loop, on the target mesh, to keep the first build of this table out of
    // the measured time.
    sharedTexelTable(*moved, 2048, 2048);
    for (auto _ : state) {
        TexturePaint projected = projectTexture(texture, 1, scalp(), *moved, BoundsFit{}, 0, 0);
        benchmark::DoNotOptimize(projected.pixels().data());
    }
}
BENCHMARK(ProjectTextureClosest)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
