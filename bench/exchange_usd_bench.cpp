// The USD text writer on 1,000,000 strands of 16 points with widths, ids, root UVs, colours and
// eight channels (four per strand, four per point): the parallel formatting of the points alone,
// in memory; the whole export of three frames and close, with the peak resident memory after
// frames 2 and 3; and beside it a plain write() of the layer's bytes to the same disk. Every
// case runs at 1 thread and at all threads (argument 0).
#include "exchange/UsdWriter.h"
#include "exchange/formatSampleBlock.h"
#include "exchange/usdNumberText.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t kStrands = 1000000;
constexpr std::size_t kPoints = 16;

// A square scalp of two triangles with UVs at its corners.
const ScalpMesh& benchScalp() {
    static const ScalpMesh scalp = [] {
        ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
        mesh.setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
        return mesh;
    }();
    return scalp;
}

// Hashed positions, widths, ids, roots and channels, so the text has realistic digits.
const StrandSet& benchStrands() {
    static const StrandSet strands = [] {
        StrandSet set;
        set.resetUniform(kStrands, kPoints);
        std::vector<Vec3f>& points = set.points.mutate(set.arrayMutex);
        std::vector<float>& widths = set.widths.mutate(set.arrayMutex);
        parallelFor(
            0, points.size(),
            [&](std::size_t i) {
                const uint64_t h = hashMix(i);
                points[i] = {unitFloat(h), unitFloat(hashMix(h)) + float(i % kPoints),
                             unitFloat(hashMix(h + 1))};
                widths[i] = 0.001f * float(kPoints - i % kPoints);
            },
            4096);
        std::vector<uint64_t>& ids = set.ids.mutate(set.arrayMutex);
        std::vector<StrandRoot>& roots = set.roots.mutate(set.arrayMutex);
        for (std::size_t s = 0; s < kStrands; ++s) {
            ids[s] = hashMix(s);
            roots[s] = {int32_t(s % 2), unitFloat(hashMix(2 * s)) / 2,
                        unitFloat(hashMix(2 * s + 1)) / 2};
        }
        for (const char* name : {"colorR", "colorG", "colorB", "clump"}) {
            std::vector<float>& values = set.addStrandChannel(name, 0);
            for (std::size_t s = 0; s < kStrands; ++s)
                values[s] = unitFloat(hashCombine(s, uint64_t(name[5])));
        }
        for (const char* name : {"curl", "noise", "tip", "wet"}) {
            std::vector<float>& values = set.addPointChannel(name, 0);
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = unitFloat(hashCombine(i, uint64_t(name[0])));
        }
        set.invalidateCaches();
        return set;
    }();
    return strands;
}

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / "velloran_usd_bench";
}

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The layer size of the last export, for the plain write beside it.
std::size_t gLayerBytes = 0;

void BM_FormatSampleBlockOfPoints(benchmark::State& state) {
    const std::vector<Vec3f>& points = benchStrands().points.get();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const auto format = [&points](std::string& text, std::size_t i) {
        appendFloat3(text, points[i]);
    };
    std::vector<std::string> pieces;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::size_t begin = 0; begin < points.size(); begin += sampleBlockValues) {
            formatSampleBlock(begin, std::min(points.size(), begin + sampleBlockValues), format,
                              pieces);
            for (const std::string& piece : pieces)
                bytes += piece.size();
        }
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    setThreadCount(0);
}

void BM_UsdWriterThreeFrames(benchmark::State& state) {
    const StrandSet& strands = benchStrands();
    const ScalpMesh& scalp = benchScalp();
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    std::filesystem::create_directories(benchFolder());
    const std::filesystem::path target = benchFolder() / "groom.usda";
    double afterFrame2 = 0, afterFrame3 = 0;
    for (auto _ : state) {
        std::filesystem::remove(target);
        UsdWriter writer(target.string(), "groom");
        writer.writeFrame(1, strands, &scalp);
        writer.writeFrame(2, strands, &scalp);
        afterFrame2 = peakRssMegabytes();
        writer.writeFrame(3, strands, &scalp);
        afterFrame3 = peakRssMegabytes();
        writer.close();
    }
    gLayerBytes = std::filesystem::file_size(target);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gLayerBytes));
    state.counters["layerMB"] = static_cast<double>(gLayerBytes) / 1e6;
    state.counters["peakRssFrame2MB"] = afterFrame2;
    state.counters["peakRssFrame3MB"] = afterFrame3;
    std::filesystem::remove(target);
    setThreadCount(0);
}

// The layer's byte count from one buffer, by write() into a new file in the same folder.
void BM_PlainWriteOfTheLayerBytes(benchmark::State& state) {
    if (gLayerBytes == 0) {
        state.SkipWithError("run after BM_UsdWriterThreeFrames, which sizes the layer");
        return;
    }
    std::filesystem::create_directories(benchFolder());
    const std::string path = (benchFolder() / "plain.raw").string();
    const std::vector<char> chunk(std::size_t(1) << 20, 'x');
    for (auto _ : state) {
        ::unlink(path.c_str());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        while (fd >= 0 && done < gLayerBytes) {
            const std::size_t want = std::min(chunk.size(), gLayerBytes - done);
            const ssize_t n = ::write(fd, chunk.data(), want);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (done != gLayerBytes)
            state.SkipWithError("the plain write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gLayerBytes));
    std::filesystem::remove(path);
}

BENCHMARK(BM_FormatSampleBlockOfPoints)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UsdWriterThreeFrames)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteOfTheLayerBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
