// Alembic curves out and in: AlembicCurvesWriter on one frame of 1,000,000 curves of 16 points
// (ids, widths, colours, two point channels) and on 10 frames of 100,000 curves, each beside a
// plain write() of as many bytes as its file holds; AlembicCurvesReader::read of both files on a
// sample and between samples beside a memcpy of the file's bytes; AlembicGroomWriter (groom
// layout, grouped by "groupId") on the 1,000,000 curves beside a write() of its file's bytes.
// No Debian package reads or writes Alembic, so the plain byte moves are the peers. Every case
// runs at 1 thread and at all threads (argument 0).
#include "exchange/AlembicCurvesReader.h"
#include "exchange/AlembicCurvesWriter.h"
#include "exchange/AlembicGroomWriter.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace velloran {
namespace {

constexpr uint64_t kPoints = 16;
constexpr uint64_t kLargeCurves = 1000000;
constexpr uint64_t kFrameCurves = 100000;
constexpr uint64_t kFrames = 10;
constexpr double kFrameDuration = 1.0 / 24.0;

std::string benchPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("velloran_exchange_curves_bench_" + name))
        .string();
}

// The files (about 700 MB together) are removed when the program ends.
void removeFilesAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            for (const char* name :
                 {"large.abc", "frames.abc", "groom.abc", "written.abc", "written.raw"})
                std::filesystem::remove(benchPath(name));
        });
        return true;
    }();
    (void)registered;
}

// Curves of 16 points waving by frame, with ids, widths, colours, a "groupId" of four groups
// and two point channels.
StrandSet makeStrands(uint64_t curves, uint64_t frame) {
    StrandSet strands;
    strands.resetUniform(curves, kPoints);
    std::vector<uint64_t>& ids = strands.ids.mutate(strands.arrayMutex);
    std::vector<Vec3f>& points = strands.points.mutate(strands.arrayMutex);
    std::vector<float>& widths = strands.widths.mutate(strands.arrayMutex);
    std::vector<float>& red = strands.addStrandChannel("colorR", 0.4f);
    std::vector<float>& green = strands.addStrandChannel("colorG", 0.3f);
    std::vector<float>& blue = strands.addStrandChannel("colorB", 0.2f);
    std::vector<float>& group = strands.addStrandChannel("groupId", 0.0f);
    std::vector<float>& wetness = strands.addPointChannel("wetness", 0.0f);
    std::vector<float>& clump = strands.addPointChannel("clumpDistance", 0.0f);
    const float wave = 0.01f * static_cast<float>(frame);
    for (uint64_t s = 0; s < curves; ++s) {
        const uint64_t h = hashMix(s);
        ids[s] = h;
        red[s] = unitFloat(h);
        green[s] = unitFloat(h >> 8);
        blue[s] = unitFloat(h >> 16);
        group[s] = static_cast<float>(s % 4);
        const float x = static_cast<float>(s % 1000) * 0.01f;
        const float z = static_cast<float>(s / 1000) * 0.01f;
        for (uint64_t i = 0; i < kPoints; ++i) {
            const uint64_t k = s * kPoints + i;
            const float t = static_cast<float>(i) / static_cast<float>(kPoints - 1);
            points[k] = {x + wave * t, t, z};
            widths[k] = 0.001f * (1.0f - 0.5f * t);
            wetness[k] = t;
            clump[k] = unitFloat(h + i);
        }
    }
    return strands;
}

const StrandSet& largeStrands() {
    static const StrandSet strands = makeStrands(kLargeCurves, 0);
    return strands;
}

const std::vector<StrandSet>& frameStrands() {
    static const std::vector<StrandSet> frames = [] {
        std::vector<StrandSet> out;
        for (uint64_t f = 0; f < kFrames; ++f)
            out.push_back(makeStrands(kFrameCurves, f));
        return out;
    }();
    return frames;
}

AlembicCurvesOptions withChannels() {
    AlembicCurvesOptions options;
    options.pointChannels = true;
    return options;
}

void writeLarge(const std::string& path) {
    AlembicCurvesWriter writer(path, "hair", 0.0, kFrameDuration, withChannels());
    writer.writeStrands(largeStrands());
    writer.close();
}

void writeFrames(const std::string& path) {
    AlembicCurvesWriter writer(path, "hair", 0.0, kFrameDuration, withChannels());
    for (const StrandSet& frame : frameStrands())
        writer.writeStrands(frame);
    writer.close();
}

void writeGroom(const std::string& path) {
    AlembicGroomOptions options;
    options.groupChannel = "groupId";
    AlembicGroomWriter writer(path, "hair", 0.0, kFrameDuration, options);
    writer.writeFrame(largeStrands());
    writer.close();
}

// The file written once for the readers and for the byte counts of the peers.
const std::string& fileOf(const std::string& name, void (*write)(const std::string&)) {
    static std::map<std::string, std::string> paths;
    auto found = paths.find(name);
    if (found == paths.end()) {
        removeFilesAtExit();
        const std::string path = benchPath(name);
        write(path);
        found = paths.emplace(name, path).first;
    }
    return found->second;
}

const std::string& largeFile() { return fileOf("large.abc", writeLarge); }
const std::string& framesFile() { return fileOf("frames.abc", writeFrames); }
const std::string& groomFile() { return fileOf("groom.abc", writeGroom); }

std::size_t fileBytes(const std::string& path) {
    return static_cast<std::size_t>(std::filesystem::file_size(path));
}

void configure(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
}

void finish(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    setThreadCount(0);
}

// The writers' cases: 0 one frame of 1,000,000 curves, 1 ten frames of 100,000, 2 the groom
// export of the 1,000,000.
void writeCase(int64_t which, const std::string& path) {
    if (which == 0)
        writeLarge(path);
    else if (which == 1)
        writeFrames(path);
    else
        writeGroom(path);
}

std::size_t writtenBytes(int64_t which) {
    return fileBytes(which == 0 ? largeFile() : which == 1 ? framesFile() : groomFile());
}

void BM_CurvesWriters(benchmark::State& state) {
    const int64_t which = state.range(1);
    const std::size_t bytes = writtenBytes(which);
    configure(state);
    const std::string path = benchPath("written.abc");
    for (auto _ : state) {
        writeCase(which, path);
        std::filesystem::remove(path);
    }
    finish(state, bytes);
}

void BM_PlainWriteOfTheFileBytes(benchmark::State& state) {
    const std::size_t bytes = writtenBytes(state.range(1));
    configure(state);
    const std::vector<char> buffer(bytes, 'x');
    const std::string path = benchPath("written.raw");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        while (fd >= 0 && done < bytes) {
            const ssize_t n = ::write(fd, buffer.data() + done, bytes - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        ::unlink(path.c_str());
        if (done != bytes)
            state.SkipWithError("the plain write failed");
    }
    finish(state, bytes);
}

// The readers' cases: 0 the large file on its sample, 1 the frames on a sample, 2 the frames a
// quarter past sample 4 (blended).
double readTime(int64_t which) { return which == 2 ? 4.25 * kFrameDuration : 4.0 * kFrameDuration; }

const std::string& readFile(int64_t which) { return which == 0 ? largeFile() : framesFile(); }

void BM_CurvesReader(benchmark::State& state) {
    const int64_t which = state.range(1);
    const std::string& path = readFile(which);
    const std::size_t bytes = fileBytes(path) / (which == 0 ? 1 : kFrames);
    configure(state);
    const AlembicCurvesReader reader(path, "");
    const double time = readTime(which);
    // Once before timing, so that the file's pages are in memory as the copy's source is.
    benchmark::DoNotOptimize(reader.read(time).points.get().data());
    for (auto _ : state) {
        const StrandSet strands = reader.read(time);
        benchmark::DoNotOptimize(strands.points.get().data());
    }
    finish(state, bytes);
}

// A copy of as many bytes as the read takes from the file: the whole large file, one frame's
// share of the other.
void BM_MemcpyOfTheFileBytes(benchmark::State& state) {
    const int64_t which = state.range(1);
    const std::size_t bytes = fileBytes(readFile(which)) / (which == 0 ? 1 : kFrames);
    configure(state);
    const std::vector<char> source(bytes, 'x');
    for (auto _ : state) {
        std::vector<char> copy(bytes);
        std::memcpy(copy.data(), source.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    finish(state, bytes);
}

void cases(benchmark::internal::Benchmark* b) {
    for (const int64_t which : {0, 1, 2})
        for (const int64_t threads : {1, 0})
            b->Args({threads, which});
    b->ArgNames({"threads", "case"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The writers move hundreds of megabytes a run: a few runs each.
void writeCases(benchmark::internal::Benchmark* b) { cases(b->Iterations(3)); }

BENCHMARK(BM_CurvesWriters)->Apply(writeCases);
BENCHMARK(BM_PlainWriteOfTheFileBytes)->Apply(writeCases);
BENCHMARK(BM_CurvesReader)->Apply(cases);
BENCHMARK(BM_MemcpyOfTheFileBytes)->Apply(cases);

} // namespace
} // namespace velloran
