// Alembic curves archives written and read, next to a plain write() of the same bytes to a file,
// a plain pread() of them from one and a memcpy of them into memory already touched: the
// machine's limits for the two directions. Every case runs at 1 thread and at all threads
// (second argument 0).
#include "exchange/alembic/Archive.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/CurvesReader.h"
#include "exchange/alembic/CurvesWriter.h"
#include "exchange/alembic/XformWriter.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace velloran {
namespace {

constexpr std::size_t kPoints = 16;

// 0: 100,000 curves with per-point widths, one frame. 1: the same over ten frames, positions
// changing and widths constant. 2: 1,000,000 curves with a uint64 id and a UV per curve.
struct CurvesCase {
    const char* name;
    std::size_t curves;
    std::size_t frames;
    bool widths;
    bool idsAndUvs;
};
constexpr CurvesCase kCases[] = {{"100k x 16, widths, 1 frame", 100000, 1, true, false},
                                 {"100k x 16, widths, 10 frames", 100000, 10, true, false},
                                 {"1M x 16, id and uv, 1 frame", 1000000, 1, false, true}};

struct CurvesData {
    std::vector<std::vector<Vec3f>> frames;
    std::vector<int32_t> counts;
    std::vector<float> widths;
    std::vector<uint64_t> ids;
    std::vector<abc::V2f> uvs;

    // The values one frame delivers: positions, counts, widths, ids and UVs.
    std::size_t frameBytes() const {
        return frames[0].size() * sizeof(Vec3f) + counts.size() * 4 + widths.size() * 4 +
               ids.size() * 8 + uvs.size() * 8;
    }
    // Every distinct byte the archive stores: each frame's positions, the rest once.
    std::size_t storedBytes() const {
        return frameBytes() + (frames.size() - 1) * frames[0].size() * sizeof(Vec3f);
    }
    // Every byte reading all frames delivers.
    std::size_t deliveredBytes() const { return frames.size() * frameBytes(); }
};

const CurvesData& curvesData(std::size_t index) {
    static std::unique_ptr<CurvesData> cache[std::size(kCases)];
    if (!cache[index]) {
        const CurvesCase& c = kCases[index];
        auto data = std::make_unique<CurvesData>();
        const std::size_t points = c.curves * kPoints;
        data->counts.assign(c.curves, static_cast<int32_t>(kPoints));
        for (std::size_t f = 0; f < c.frames; ++f) {
            std::vector<Vec3f>& p = data->frames.emplace_back(points);
            parallelFor(
                0, points,
                [&](std::size_t i) {
                    const uint64_t h = hashMix(i);
                    p[i] = {unitFloat(h), unitFloat(hashMix(h)) + 0.01f * float(f),
                            unitFloat(hashMix(h + 1))};
                },
                4096);
        }
        if (c.widths)
            for (std::size_t i = 0; i < points; ++i)
                data->widths.push_back(0.001f * float(kPoints - i % kPoints));
        if (c.idsAndUvs)
            for (std::size_t i = 0; i < c.curves; ++i) {
                data->ids.push_back(hashMix(i));
                data->uvs.push_back({unitFloat(hashMix(3 * i)), unitFloat(hashMix(3 * i + 1))});
            }
        cache[index] = std::move(data);
    }
    return *cache[index];
}

std::string benchPath(std::size_t index) {
    return (std::filesystem::temp_directory_path() /
            ("velloran_alembic_bench_" + std::to_string(index) + ".abc"))
        .string();
}

void writeArchive(const CurvesData& data, const std::string& path) {
    abc::ArchiveWriter writer(path);
    const uint32_t ts = writer.addTimeSampling(abc::TimeSampling::uniform(1.0 / 24.0, 0.0));
    abc::XformWriter xform = writer.top().addXform("hair", ts);
    abc::CurvesWriter curves = xform.addCurves("hairShape", ts);
    abc::GeomParamWriter ids;
    if (!data.ids.empty())
        ids = curves.addParam("strandId", abc::ParamType::UInt64, abc::GeometryScope::Uniform);
    for (const std::vector<Vec3f>& points : data.frames) {
        xform.setIdentity();
        abc::CurvesSample sample;
        sample.positions = points;
        sample.vertexCounts = data.counts;
        if (!data.widths.empty())
            sample.widths = std::span<const float>(data.widths);
        if (!data.uvs.empty())
            sample.uvs = std::span<const abc::V2f>(data.uvs);
        curves.set(sample);
        if (ids.valid())
            ids.set(data.ids);
    }
    writer.close();
}

struct ReadBuffers {
    abc::CurvesReader::Sample sample;
    std::vector<float> widths;
    std::vector<uint64_t> ids;
    std::vector<abc::V2f> uvs;
};

void readFrames(const abc::Archive& archive, ReadBuffers& out) {
    const abc::CurvesReader curves(archive.top().child(0).child(0));
    const abc::GeomParam ids(curves.arbGeomParams(), "strandId");
    for (std::size_t f = 0; f < curves.sampleCount(); ++f) {
        const auto at = abc::SampleSelector::atIndex(f);
        curves.read(at, out.sample);
        if (curves.widths().valid())
            curves.widths().readExpanded(at, out.widths);
        if (curves.uvs().valid())
            curves.uvs().readExpanded(at, out.uvs);
        if (ids.valid())
            ids.readExpanded(at, out.ids);
        benchmark::DoNotOptimize(out.sample.positions.data());
    }
}

void readArchive(const std::string& path, ReadBuffers& out) { readFrames(abc::Archive(path), out); }

// Writes are measured by the bytes stored, reads by the bytes delivered; each baseline moves
// the same number of bytes as the case it stands beside.
void configure(benchmark::State& state, std::size_t bytes) {
    setThreadCount(static_cast<std::size_t>(state.range(1)));
    state.SetLabel(kCases[static_cast<std::size_t>(state.range(0))].name);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void finish(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    setThreadCount(0);
}

void BM_AlembicWrite(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const CurvesData& data = curvesData(index);
    configure(state, data.storedBytes());
    for (auto _ : state) {
        // As the plain write does: replacing an existing file costs ext4 a flush at the rename
        // (about 10 ms for 26 MB here), which is the file system's, not the format's.
        std::filesystem::remove(benchPath(index));
        writeArchive(data, benchPath(index));
    }
    finish(state, data.storedBytes());
    std::filesystem::remove(benchPath(index));
}

void BM_AlembicRead(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const CurvesData& data = curvesData(index);
    configure(state, data.deliveredBytes());
    writeArchive(data, benchPath(index));
    // One untimed read sizes the buffers, as a reader reading frame after frame has them.
    ReadBuffers buffers;
    readArchive(benchPath(index), buffers);
    for (auto _ : state)
        readArchive(benchPath(index), buffers);
    finish(state, data.deliveredBytes());
    std::filesystem::remove(benchPath(index));
}

// Each read into new buffers, as a reader that returns a new sample per call (a file import)
// has them: every array grows from empty.
void BM_AlembicReadIntoNewBuffers(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const CurvesData& data = curvesData(index);
    configure(state, data.deliveredBytes());
    writeArchive(data, benchPath(index));
    for (auto _ : state) {
        ReadBuffers buffers;
        readArchive(benchPath(index), buffers);
    }
    finish(state, data.deliveredBytes());
    std::filesystem::remove(benchPath(index));
}

// The frames of an archive opened once, as the groom scene reads its caches frame by frame.
void BM_AlembicReadFromOpenArchive(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const CurvesData& data = curvesData(index);
    configure(state, data.deliveredBytes());
    writeArchive(data, benchPath(index));
    const abc::Archive archive(benchPath(index));
    ReadBuffers buffers;
    readFrames(archive, buffers);
    for (auto _ : state)
        readFrames(archive, buffers);
    finish(state, data.deliveredBytes());
    std::filesystem::remove(benchPath(index));
}

// The same number of bytes from one buffer, by one write() into a new file.
void BM_PlainWriteOfTheBytes(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const CurvesData& data = curvesData(index);
    configure(state, data.storedBytes());
    const std::vector<char> bytes(data.storedBytes(), 'x');
    const std::string path = benchPath(index) + ".raw";
    for (auto _ : state) {
        ::unlink(path.c_str());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (done != bytes.size())
            state.SkipWithError("the plain write failed");
    }
    finish(state, data.storedBytes());
    std::filesystem::remove(path);
}

// The same number of bytes read by one pread() from a file in the page cache into memory already
// touched: what the kernel's copy costs, which the reads pay for their large samples.
void BM_PlainReadOfTheBytes(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const CurvesData& data = curvesData(index);
    configure(state, data.deliveredBytes());
    std::vector<char> bytes(data.deliveredBytes(), 'x');
    const std::string path = benchPath(index) + ".raw";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    for (auto _ : state) {
        std::size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n =
                ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        if (done != bytes.size())
            state.SkipWithError("the plain read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    ::close(fd);
    finish(state, data.deliveredBytes());
    std::filesystem::remove(path);
}

// The same number of bytes copied between two buffers already in memory: the target is written
// before the first copy, as a reader's reused buffers are.
void BM_MemcpyOfTheBytes(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const CurvesData& data = curvesData(index);
    configure(state, data.deliveredBytes());
    const std::vector<char> source(data.deliveredBytes(), 'x');
    std::vector<char> target(source.size(), 'y');
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    finish(state, data.deliveredBytes());
}

void curvesCases(benchmark::internal::Benchmark* b) {
    for (int64_t c = 0; c < static_cast<int64_t>(std::size(kCases)); ++c)
        for (const int64_t threads : {1, 0})
            b->Args({c, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_AlembicWrite)->Apply(curvesCases);
BENCHMARK(BM_PlainWriteOfTheBytes)->Apply(curvesCases);
BENCHMARK(BM_AlembicRead)->Apply(curvesCases);
BENCHMARK(BM_AlembicReadIntoNewBuffers)->Apply(curvesCases);
BENCHMARK(BM_AlembicReadFromOpenArchive)->Apply(curvesCases);
BENCHMARK(BM_PlainReadOfTheBytes)->Apply(curvesCases);
BENCHMARK(BM_MemcpyOfTheBytes)->Apply(curvesCases);

} // namespace
} // namespace velloran
