// The card bake of 10,000 cards (20 strands of 32 points each, built and laid out directly,
// occlusion on) at 1 thread and at all threads (argument 0): bakeCards' bands at 4096 beside one
// whole-atlas band, the export bake at 2048 supersampled by 2 and 4, writeCardAtlas at 4096
// beside a plain write() of the same bytes plus the preview's encoding, and one bake at 16384.
// Counter "peakGrowthMB": the resident peak above the start (clear_refs "5", then VmHWM);
// "mapBytesMB": the byte maps the bake keeps; "busyThreads": process CPU time over wall time,
// how many threads the bake kept busy on the shared machine.
#include "cards/CardBake.h"
#include "cards/bakeCards.h"
#include "cards/cardsPreview.h"
#include "cards/detail/CardRaster.h"
#include "cards/detail/cardMapTexels.h"
#include "cards/layout.h"
#include "cards/rasterizeCardMaps.h"
#include "cards/writeCardAtlas.h"
#include "images/compressedPng.h"
#include "residentMemory.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

// With 20 strands to a card and 32 points to a strand, the scene holds 200,000 strands and
// 6,400,000 points. The reserve in Scene's constructor is computed from the same three constants,
// so it follows when one of them changes.
constexpr std::size_t kCards = 10000;
constexpr std::size_t kStrandsPerCard = 20;
constexpr std::size_t kPoints = 32;
// The rows sit at y = r / 7, so the first lies exactly at 0 and the last exactly at 1. The
// division by one less than this count needs at least two rows.
constexpr int kSpineRows = 8;

// Cards 0.2 wide and 1 long along +y, side by side along x, each over 20 gently curved strands
// spread across its width and a little off its plane.
struct Scene {
    std::shared_ptr<StrandSet> strands = std::make_shared<StrandSet>();
    std::shared_ptr<CardMesh> cards = std::make_shared<CardMesh>();

    // Fills one card's frame rows first, then its strands, because a card is moved into the mesh
    // complete with the indices of its strands. Layout runs once at the end, over the whole mesh.
    Scene() {
        strands->reserve(kCards * kStrandsPerCard, kCards * kStrandsPerCard * kPoints);
        std::vector<Vec3f> points(kPoints);
        const std::vector<float> widths(kPoints, 0.004f);
        for (std::size_t c = 0; c < kCards; ++c) {
            // Centers are 0.3 apart and cards 0.2 wide, so neighbors keep a gap of 0.1 and no
            // strand reaches the card beside it.
            const float x0 = 0.3f * static_cast<float>(c);
            CardMesh::Card card;
            card.rows = kSpineRows;
            for (int r = 0; r < kSpineRows; ++r) {
                card.rowPoints.push_back(
                    {x0, static_cast<float>(r) / static_cast<float>(kSpineRows - 1), 0.0f});
                card.rowSides.push_back({1.0f, 0.0f, 0.0f});
                card.rowNormals.push_back({0.0f, 0.0f, 1.0f});
                card.rowWidths.push_back(0.2f);
            }
            // The spine is a plain copy of the rows, since these straight cards have the same
            // stations for both.
            card.spinePoints = card.rowPoints;
            card.spineSides = card.rowSides;
            card.spineNormals = card.rowNormals;
            card.spineWidths = card.rowWidths;
            for (std::size_t s = 0; s < kStrandsPerCard; ++s) {
                // The seed depends on the card and strand index alone, so the geometry is the same
                // in each run and timings can be compared. Adding 1 and 2 before mixing gives
                // three separate draws from one seed.
                const uint64_t h = hashCombine(uint64_t{c}, uint64_t{s});
                // For a draw between 0 and 1 the offset stays within 0.08 of the center. The bend
                // adds at most 0.015 at the tip, so a center line ends within 0.095 and remains
                // inside the half width of 0.1.
                const float across = 0.16f * (unitFloat(hashMix(h)) - 0.5f);
                const float lift = 0.02f * (unitFloat(hashMix(h + 1)) - 0.5f);
                const float bend = 0.03f * (unitFloat(hashMix(h + 2)) - 0.5f);
                for (std::size_t p = 0; p < kPoints; ++p) {
                    const float t = static_cast<float>(p) / static_cast<float>(kPoints - 1);
                    // Both offsets vanish at t = 0, so the root lies on the card's plane. Lift
                    // grows linearly to at most 0.01 at the tip, while bend grows with the square
                    // of t and leaves the lower part nearly straight.
                    points[p] = {x0 + across + bend * t * t, t, lift * t};
                }
                // Ids count on across cards: strand 5 of card 3 gets id 65. The card stores the
                // index addStrand returns, not this id.
                card.strandIndices.push_back(
                    strands->addStrand(c * kStrandsPerCard + s, points, widths, StrandRoot{}));
            }
            cards->cards.push_back(std::move(card));
        }
        cards->nodeNames = {"Cards"};
        layout(*cards, cards->spacing);
        // Hangs the mesh on the strand set too, because the export bake is called with the strand
        // set and no separate mesh. Both pointers share one mesh.
        strands->cards.push_back(cards);
    }
};

// Built on the first call and kept for the whole process. Callers touch it before their timed
// loop, so the build stays out of the measurements.
const Scene& scene() {
    static const Scene built;
    return built;
}

// This clock adds up the CPU time of all the process's threads. Divided by wall time it gives the
// number of busy threads: 8 CPU seconds in 2 wall seconds make 4.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Adds element counts as bytes, in units of 1024 x 1024. At 4096 a map with one byte per texel,
// such as coverage, adds 16, and the three-byte color map adds 48.
double mapBytesMegabytes(const CardMapBytes& b) {
    const std::size_t bytes = b.coverage.size() + b.depth.size() + b.tangent.size() +
                              b.attribute.size() + b.color.size() + b.ao.size() +
                              b.iridescence.size();
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

CardBakeSettings settingsAt(int32_t size) {
    CardBakeSettings settings;
    settings.size = size;
    return settings;
}

// bakeCardMaps with the band height given: 0 for the scratch budget's, else that many rows.
CardMapBytes bakeInBands(int32_t size, std::size_t rows) {
    const Scene& s = scene();
    const detail::CardRaster raster(s.strands.get(), *s.cards, settingsAt(size));
    // The side is taken from the raster rather than from the argument, so the byte maps and the
    // row offsets below agree with the band data.
    const auto n = static_cast<std::size_t>(raster.size());
    CardMapBytes bytes = detail::zeroCardMapBytes(static_cast<uint32_t>(n), false);
    raster.rasterize(
        rows, [&](const CardMaps& band, std::size_t bandFirst, std::size_t first, std::size_t end) {
            // Rows may be converted in parallel without a lock because row y writes just the n
            // texels from y * n.
            parallelFor(
                first, end,
                [&](std::size_t y) {
                    // The source offset counts from the band's first row, the target offset from
                    // the atlas's. With n 4096 and bandFirst 1000, row 1003 is read at texel
                    // 12,288 and written at 4,108,288.
                    detail::convertCardMapTexels(band, (y - bandFirst) * n, bytes, y * n, n);
                },
                16);
        });
    return bytes;
}

template <class Body>
void measured(benchmark::State& state, const Body& body) {
    // Builds the scene before the thread count changes and before the first memory reading, so its
    // memory is part of the baseline and not of the growth.
    scene();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    double before = 0.0;
    double peak = 0.0;
    double mapMegabytes = 0.0;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        // The order matters: read the current resident size, reset the peak to it, then run. A
        // reset after the body would erase the peak being measured. Both memory values are
        // overwritten in each pass, so the counter shows the last one.
        before = bench::statusMegabytes("VmRSS:");
        bench::resetPeakRss();
        const double cpuStart = processSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        mapMegabytes = body();
        // The clocks enclose the body alone, so reading the process status does not enter the busy
        // thread ratio. Unlike the memory values, these two sums run over all passes.
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpu += processSeconds() - cpuStart;
        // The body's maps are already freed here, but the high-water mark still holds their peak.
        peak = bench::statusMegabytes("VmHWM:");
    }
    state.counters["busyThreads"] = wall > 0.0 ? cpu / wall : 0.0;
    state.counters["peakGrowthMB"] = peak - before;
    state.counters["mapBytesMB"] = mapMegabytes;
    // The thread count is process-wide, so it goes back to 0, all threads, for whatever runs next.
    setThreadCount(0);
}

// Argument 1: 0 for bakeCards' budgeted bands, 1 for one band of the whole atlas.
void BM_BakeCards4096(benchmark::State& state) {
    const bool whole = state.range(1) != 0;
    measured(state, [&] {
        // A band height of 4096 rows at size 4096 covers the atlas in one go, so the two cases
        // differ in banding.
        const CardMapBytes bytes =
            whole ? bakeInBands(4096, 4096)
                  : bakeCardMaps(scene().strands.get(), *scene().cards, settingsAt(4096));
        benchmark::DoNotOptimize(bytes.coverage.data());
        return mapBytesMegabytes(bytes);
    });
}
// Real time is used because the work runs on several threads, and the calling thread's CPU time
// would miss most of it.
BENCHMARK(BM_BakeCards4096)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "whole"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_BakeCards16384(benchmark::State& state) {
    measured(state, [] {
        const CardMapBytes bytes =
            bakeCardMaps(scene().strands.get(), *scene().cards, settingsAt(16384));
        benchmark::DoNotOptimize(bytes.coverage.data());
        return mapBytesMegabytes(bytes);
    });
}
// One pass suffices for a bake with sixteen times the texels of the 4096 case, where a single
// one-byte map already takes 256 MB.
BENCHMARK(BM_BakeCards16384)
    ->Arg(0)
    ->ArgName("threads")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_BakeCardsForExport(benchmark::State& state) {
    CardMapOptions options;
    options.resolution = 2048;
    options.supersample = static_cast<int32_t>(state.range(1));
    measured(state, [&] {
        const CardBake bake = bakeCardsForExport(scene().strands, nullptr, options, 1.0f);
        benchmark::DoNotOptimize(bake.maps->coverage.data());
        // This bake's byte maps are not summed, so mapBytesMB reads 0 here.
        return 0.0;
    });
}
BENCHMARK(BM_BakeCardsForExport)
    ->ArgsProduct({{1, 0}, {2, 4}})
    ->ArgNames({"threads", "supersample"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Both write benchmarks share this bake. They call it before setting their thread count and before
// their loop, so it costs them no measured time.
const CardBake& bake4096() {
    static const CardBake bake = [] {
        CardBake b;
        b.strands = scene().strands;
        b.cards = scene().cards;
        b.mapBytes = bakeCardMaps(b.strands.get(), *b.cards, settingsAt(4096));
        return b;
    }();
    return bake;
}

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / "velloran_cards_bake_bench";
}

void BM_WriteCardAtlas(benchmark::State& state) {
    const CardBake& bake = bake4096();
    std::filesystem::create_directories(benchFolder());
    // This is a prefix rather than a file name: writeCardAtlas gets the folder and the start of
    // the names in one string.
    const std::string prefix = (benchFolder() / "fox_").string();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeCardAtlas(bake, prefix, true).size());
    setThreadCount(0);
    std::filesystem::remove_all(benchFolder());
}
BENCHMARK(BM_WriteCardAtlas)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The baseline of writeCardAtlas: the six maps' bytes by write() into new files in the same
// folder, plus the preview composed and encoded.
void BM_PlainWriteOfTheMapBytesAndPreview(benchmark::State& state) {
    const CardBake& bake = bake4096();
    const CardMapBytes& b = bake.mapBytes;
    std::filesystem::create_directories(benchFolder());
    const std::string path = (benchFolder() / "plain.raw").string();
    // Color is counted as four bytes per texel, taken from the coverage size, although the baked
    // map has three. Iridescence is left out of the six.
    const std::size_t bytes = b.depth.size() + b.coverage.size() + b.tangent.size() +
                              b.attribute.size() + 4 * b.coverage.size() + b.ao.size();
    const std::vector<char> data(bytes, 'x');
    const auto n = static_cast<int32_t>(b.size);
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    // The old file is unlinked in each pass, so the write goes to a new file and never over
    // existing blocks.
    for (auto _ : state) {
        ::unlink(path.c_str());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        // write() may take fewer bytes than asked, so the loop resumes at the first unwritten
        // byte. A failed open leaves fd negative and skips both the loop and the close; a result
        // of 0 or less ends the loop early.
        while (fd >= 0 && done < data.size()) {
            const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        if (fd >= 0)
            ::close(fd);
        // The numbers after the pointers are bytes per texel: 3 for color, 1 for coverage and
        // occlusion. The coverage size doubles as the texel count.
        const std::vector<uint8_t> preview = detail::composePreviewPixels(
            b.color.data(), 3, b.coverage.data(), 1, b.ao.data(), 1, b.coverage.size());
        benchmark::DoNotOptimize(compressedPng(n, n, 4, preview).size());
    }
    setThreadCount(0);
    std::filesystem::remove_all(benchFolder());
}
BENCHMARK(BM_PlainWriteOfTheMapBytesAndPreview)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
