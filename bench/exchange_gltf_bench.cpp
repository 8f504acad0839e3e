// The glTF card export at game-asset scale: 1,000,000 cards of 8 rows x 1 segment (16,000,000
// vertices, 14,000,000 triangles) with two pre-encoded 2048 x 2048 PNGs: the cards' scene
// (with one-texel maps, so without the atlas's PNG encoding), the JSON document with its buffer,
// and the .glb and .gltf files, beside a plain write() of the .glb's byte count. Peak memory is
// read as VmHWM after resetting it (clear_refs).
#include "exchange/gltf/cardsGltfScene.h"
#include "exchange/gltf/gltfJson.h"
#include "exchange/gltf/writeGltf.h"
#include "images/compressedPng.h"
#include "residentMemory.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace velloran {
namespace {

constexpr int32_t kCards = 1000000;
constexpr int32_t kRows = 8;
constexpr int32_t kSegments = 1;
constexpr int32_t kTextureSize = 2048;

// Building the scene resets this pointer, so a reference from benchCards() must not be kept across
// the first call of benchScene(). A later benchCards() builds the mesh again.
std::unique_ptr<CardMesh> gCards;
std::unique_ptr<GltfScene> gScene;
// Stays 0 until a .glb run of BM_WriteGltf has finished.
std::size_t gGlbBytes = 0;

// Flat strips side by side in the XY plane, each with its own atlas cell.
const CardMesh& benchCards() {
    if (gCards)
        return *gCards;
    gCards = std::make_unique<CardMesh>();
    CardMesh& mesh = *gCards;
    // 8 rows x 2 columns give 16 vertices a card, 16,000,000 in all.
    const std::size_t perCard = std::size_t(kRows) * (kSegments + 1);
    const std::size_t vertices = perCard * kCards;
    mesh.positions.resize(vertices);
    mesh.normals.assign(vertices, {0, 0, 1});
    mesh.texU.resize(vertices);
    mesh.texV.resize(vertices);
    mesh.tints.assign(vertices, {1, 1, 1});
    // Four indices a quad: 1,000,000 cards x 7 quads x 4 = 28,000,000, reserved once so that the
    // inserts below never reallocate.
    mesh.quads.reserve(std::size_t(kCards) * (kRows - 1) * kSegments * 4);
    mesh.cards.resize(kCards);
    for (int32_t c = 0; c < kCards; ++c) {
        const uint32_t first = uint32_t(perCard * std::size_t(c));
        mesh.cards[c].firstVertex = first;
        mesh.cards[c].rows = kRows;
        mesh.cards[c].widthSegments = kSegments;
        // A grid of 1000 x 1000 cards one unit apart. A card is 0.1 wide and 0.7 tall, so
        // neighbours don't overlap.
        const float x = float(c % 1000), y = float(c / 1000);
        for (int32_t row = 0; row < kRows; ++row)
            for (int32_t column = 0; column <= kSegments; ++column) {
                const std::size_t v = first + std::size_t(row) * (kSegments + 1) + column;
                mesh.positions[v] = {x + 0.1f * float(column), y + 0.1f * float(row), 0.0f};
                // The atlas is divided into 64 x 64 cells. Card 65 has column 1 and row 1, so its
                // U and V both run from 1/64 to 2/64; card 4096 is back at cell 0, 0.
                mesh.texU[v] = float(c % 64) / 64.0f + float(column) / float(kSegments * 64);
                mesh.texV[v] = float(c / 64 % 64) / 64.0f + float(row) / float((kRows - 1) * 64);
            }
        for (int32_t row = 1; row < kRows; ++row)
            for (int32_t column = 0; column < kSegments; ++column) {
                // Indices count over the whole mesh, not within the card. Card 1 starts at vertex
                // 16, so its first quad has previous 16 and current 18 and becomes 16, 17, 19, 18:
                // counterclockwise seen from +Z, in agreement with the normals.
                const int32_t previous = int32_t(first) + (row - 1) * (kSegments + 1) + column;
                const int32_t current = previous + kSegments + 1;
                mesh.quads.insert(mesh.quads.end(), {previous, previous + 1, current + 1, current});
            }
    }
    return mesh;
}

std::vector<uint8_t> benchPng(int32_t channels) {
    std::vector<uint8_t> pixels(std::size_t(kTextureSize) * kTextureSize * channels);
    // The product is 64 bits wide and the cast keeps bits 24 to 31: k = 1 gives 158, k = 2 gives
    // 60.
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = uint8_t((k * 2654435761u) >> 24);
    return compressedPng(kTextureSize, kTextureSize, channels, pixels);
}

GltfSceneOptions benchOptions() {
    GltfSceneOptions options;
    options.name = "groom_cards";
    options.scale = 0.01f;
    return options;
}

// Maps of one texel: their PNG encoding costs next to nothing.
CardMapBytes oneTexelMaps() {
    CardMapBytes maps;
    maps.size = 1;
    maps.color = {200, 150, 100};
    maps.coverage = {255};
    maps.ao = {255};
    return maps;
}

// The cards' scene with the two atlas PNGs put in place of the one-texel ones; the card mesh is
// dropped once the scene exists, so the file benchmarks hold only the scene.
const GltfScene& benchScene() {
    if (gScene)
        return *gScene;
    gScene = std::make_unique<GltfScene>();
    GltfScene& scene = *gScene;
    scene.rootName = "groom";
    scene.generator = "Velloran";
    // Must come before the two assignments below, which replace textures that this call puts into
    // the scene.
    cardsGltfScene(scene, benchCards(), oneTexelMaps(), benchOptions());
    scene.textures[0].png = benchPng(4);
    scene.textures[1].png = benchPng(3);
    gCards.reset();
    return scene;
}

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / "velloran_gltf_bench";
}

double megabytes(std::size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

// The mesh and maps are made before the thread count is set and outside the timed loop. The scene
// is local to an iteration, so its destruction is timed too.
void BM_CardsGltfScene(benchmark::State& state) {
    const CardMesh& cards = benchCards();
    const CardMapBytes maps = oneTexelMaps();
    setThreadCount(std::size_t(state.range(0)));
    for (auto _ : state) {
        GltfScene scene;
        benchmark::DoNotOptimize(cardsGltfScene(scene, cards, maps, benchOptions()));
    }
    state.counters["vertices"] = double(cards.positions.size());
    setThreadCount(0);
}

void BM_GltfJson(benchmark::State& state) {
    const GltfScene& scene = benchScene();
    setThreadCount(std::size_t(state.range(0)));
    std::size_t bytes = 0;
    double before = 0, peak = 0;
    for (auto _ : state) {
        // Taken with the shared scene already in memory, so it is the baseline that the peak is
        // compared with.
        before = bench::statusMegabytes("VmRSS:");
        bench::resetPeakRss();
        GltfBuffer buffer;
        const nlohmann::json document = gltfJson(scene, buffer, true);
        benchmark::DoNotOptimize(document.size());
        bytes = buffer.bytes.size();
        // Read while the buffer and the document are still alive. The values of the last iteration
        // are the ones reported.
        peak = bench::statusMegabytes("VmHWM:");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["bufferMB"] = megabytes(bytes);
    // A baseline of 200, a buffer of 100 and a peak of 330 would give 1.1; what exceeds 1 is
    // memory beyond the scene and the buffer.
    state.counters["peakOverSceneAndBuffer"] = peak / (before + megabytes(bytes));
    setThreadCount(0);
}

void BM_WriteGltf(benchmark::State& state) {
    const GltfScene& scene = benchScene();
    const bool glb = state.range(1) != 0;
    setThreadCount(std::size_t(state.range(0)));
    std::filesystem::create_directories(benchFolder());
    const std::string target = (benchFolder() / (glb ? "groom.glb" : "groom.gltf")).string();
    std::size_t bytes = 0;
    double before = 0, peak = 0;
    for (auto _ : state) {
        before = bench::statusMegabytes("VmRSS:");
        bench::resetPeakRss();
        const std::vector<std::string> written = writeGltf(target, scene, glb);
        peak = bench::statusMegabytes("VmHWM:");
        // Set back in every iteration, so the sum covers the files of one export and not of all
        // iterations.
        bytes = 0;
        for (const std::string& file : written)
            bytes += std::filesystem::file_size(file);
    }
    // The .gltf runs must not overwrite the count, since the plain write is compared with the .glb
    // alone.
    if (glb)
        gGlbBytes = bytes;
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["fileMB"] = megabytes(bytes);
    state.counters["sceneMB"] = before;
    state.counters["peakOverSceneAndBuffer"] = peak / (before + megabytes(bytes));
    std::filesystem::remove_all(benchFolder());
    setThreadCount(0);
}

// The .glb's byte count from one buffer, by write() into a new file in the same folder.
void BM_PlainWriteOfTheGlbBytes(benchmark::State& state) {
    // Happens when a benchmark filter leaves out the .glb runs.
    if (gGlbBytes == 0) {
        state.SkipWithError("run after BM_WriteGltf, which sizes the .glb");
        return;
    }
    std::filesystem::create_directories(benchFolder());
    const std::string path = (benchFolder() / "plain.raw").string();
    const std::vector<char> bytes(gGlbBytes, 'x');
    for (auto _ : state) {
        ::unlink(path.c_str());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // failed open skips the loop and a failed write leaves it; both end with done too small,
        // which is reported below.
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::close(fd);
        if (done != bytes.size())
            state.SkipWithError("the plain write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * gGlbBytes));
    std::filesystem::remove_all(benchFolder());
}

BENCHMARK(BM_CardsGltfScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GltfJson)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// The first number is the thread count, with 0 for the default, and the second picks .glb (1) or
// .gltf (0), as state.range(0) and state.range(1) read them.
BENCHMARK(BM_WriteGltf)
    ->ArgNames({"threads", "glb"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Registered last because benchmarks run in registration order by default and this one needs
// gGlbBytes.
BENCHMARK(BM_PlainWriteOfTheGlbBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
