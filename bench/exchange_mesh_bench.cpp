// Mesh files in: a generated OBJ of 1,000,000 triangles (500,000 vertices, v/vt/vn corners)
// parsed from memory and read from disk, beside a plain read() of the file's bytes and
// tinyobjloader's LoadObj of the same file. Alembic meshes: points per frame of a 50,000-point
// mesh under three xforms (one animated) beside a memcpy of the points, and 100 frames written
// beside a write() of the same bytes. Every case runs at 1 thread and at all threads (argument 0).
#include "app/meshfile/parseObj.h"
#include "app/meshfile/readMeshFile.h"
#include "app/meshfile/readTextFile.h"
#include "exchange/AlembicMeshReader.h"
#include "exchange/AlembicMeshWriter.h"
#include "exchange/alembic/ArchiveWriter.h"
#include "exchange/alembic/MeshWriter.h"
#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/XformSample.h"
#include "exchange/alembic/XformWriter.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velloran {
namespace {

// Builds its input files on first use, times code that reads or writes meshes, and sets the
// throughput beside plain byte loops over the same amount of data. objPath and animatedMeshPath
// each generate a file once, inside a static initialiser, so the cases share inputs and call them
// before their timing loops. A case calls configure to set the thread count, and after its loop
// finish, which needs the final iteration count and puts the thread count back to 0. The inputs
// stay in the temporary folder until exit, while the write cases remove their own outputs.
constexpr std::size_t kColumns = 1000;
constexpr std::size_t kRows = 500;
// More than the grid holds once: 999 x 499 cells give 997,002 triangles, so the last 2,998 repeat
// the first cells.
constexpr std::size_t kTriangles = 1000000;
constexpr std::size_t kMeshPoints = 50000;
constexpr std::size_t kFrames = 100;

std::string benchPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("velloran_exchange_mesh_bench_" + name))
        .string();
}

// The generated inputs (about 160 MB) are removed when the program ends.
void removeInputsAtExit() {
    // The static makes the registration happen once, however many inputs are generated. The
    // handler runs after the static path strings are destroyed, so it builds the paths again with
    // benchPath. Removing a file that was never generated is not an error.
    static const bool registered = [] {
        std::atexit([] {
            std::filesystem::remove(benchPath("grid.obj"));
            std::filesystem::remove(benchPath("animated.abc"));
        });
        return true;
    }();
    (void)registered;
}

// to_chars gives the shortest text that reads back as the same double, independent of the locale.
// That is at most 24 characters, so the buffer cannot run out; the text has no terminating zero,
// hence the append up to result.ptr.
void appendNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A 64-bit index has at most 20 digits, so 24 characters are enough.
void appendIndex(std::string& out, std::size_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A grid of 1000 x 500 vertices with a UV and a normal each; the 1,000,000 triangles cycle
// through its cells, every corner written v/vt/vn.
const std::string& objPath() {
    static const std::string path = [] {
        std::string text;
        // Reserves 80 MiB up front to spare most of the regrowth; longer text still grows the
        // string.
        text.reserve(80u << 20);
        text += "o grid\n";
        for (std::size_t r = 0; r < kRows; ++r)
            for (std::size_t c = 0; c < kColumns; ++c) {
                // The height depends on the vertex number alone, so each run of the program
                // generates the same text.
                const uint64_t h = hashMix(r * kColumns + c);
                text += "v ";
                appendNumber(text, static_cast<double>(c) * 0.01);
                text += ' ';
                appendNumber(text, static_cast<double>(r) * 0.01);
                text += ' ';
                appendNumber(text, static_cast<double>(unitFloat(h)) * 0.001);
                text += '\n';
            }
        for (std::size_t r = 0; r < kRows; ++r)
            for (std::size_t c = 0; c < kColumns; ++c) {
                text += "vt ";
                // Dividing by the last column's index, not the count, puts column 0 at 0 and
                // column 999 at exactly 1. The cast comes first, or the integer division would
                // give 0 for every column but the last.
                appendNumber(text, static_cast<double>(c) / (kColumns - 1));
                text += ' ';
                appendNumber(text, static_cast<double>(r) / (kRows - 1));
                text += '\n';
            }
        // One normal per vertex, though all are equal, so that a corner can use the same index for
        // v, vt and vn.
        for (std::size_t i = 0; i < kRows * kColumns; ++i)
            text += "vn 0 0 1\n";
        const std::size_t cells = (kColumns - 1) * (kRows - 1);
        for (std::size_t t = 0; t < kTriangles; ++t) {
            // Two consecutive triangles share a cell, and the remainder wraps back to cell 0 after
            // the 498,501st cell.
            const std::size_t cell = (t / 2) % cells;
            const std::size_t r = cell / (kColumns - 1);
            const std::size_t c = cell % (kColumns - 1);
            // OBJ indices start at 1. Triangle 2 is in cell 1 (r = 0, c = 1), so a = 2 and its
            // corners are 2, 3, 1003; triangle 3 closes the cell with 2, 1003, 1002.
            const std::size_t a = r * kColumns + c + 1;
            const std::size_t corners[2][3] = {{a, a + 1, a + kColumns + 1},
                                               {a, a + kColumns + 1, a + kColumns}};
            text += 'f';
            for (const std::size_t v : corners[t % 2]) {
                text += ' ';
                // Writes the index three times with slashes between, for example 2/2/2.
                for (int k = 0; k < 3; ++k) {
                    if (k > 0)
                        text += '/';
                    appendIndex(text, v);
                }
            }
            text += '\n';
        }
        const std::string file = benchPath("grid.obj");
        removeInputsAtExit();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its size is asked for or a reader opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }();
    return path;
}

std::size_t fileBytes(const std::string& path) {
    return static_cast<std::size_t>(std::filesystem::file_size(path));
}

// Expects the thread count as the case's first argument. The counter is in millions of bytes, not
// MiB.
void configure(benchmark::State& state, std::size_t bytes) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Without the reset to 0, a one-thread case would leave its setting to whichever case runs next.
void finish(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    setThreadCount(0);
}

// The loop stays on the calling thread, so the thread argument does not change its work. The
// buffer is allocated once, outside the timing.
void BM_ObjPlainRead(benchmark::State& state) {
    const std::string& path = objPath();
    const std::size_t bytes = fileBytes(path);
    configure(state, bytes);
    std::vector<char> buffer(bytes);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        // read() may deliver fewer bytes than asked for, so the loop continues from `done`. End of
        // file, an error or a failed open leaves `done` short, which the check below reports.
        while (fd >= 0 && done < bytes) {
            const ssize_t n = ::read(fd, buffer.data() + done, bytes - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (done != bytes)
            state.SkipWithError("the plain read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    finish(state, bytes);
}

void BM_ParseObj(benchmark::State& state) {
    // The text is loaded before the loop, so only the parsing is timed, together with freeing the
    // result at the end of each pass.
    const std::string text = app::readTextFile(objPath());
    configure(state, text.size());
    for (auto _ : state) {
        const app::ObjData data = app::parseObj(text, "grid.obj");
        benchmark::DoNotOptimize(data.mesh.get());
    }
    finish(state, text.size());
}

void BM_ReadObjMesh(benchmark::State& state) {
    const std::string& path = objPath();
    const std::size_t bytes = fileBytes(path);
    configure(state, bytes);
    for (auto _ : state) {
        // Starts from the path, so unlike BM_ParseObj each pass includes getting the bytes from
        // the file.
        const std::shared_ptr<const ScalpMesh> mesh = app::readObjMesh(path);
        benchmark::DoNotOptimize(mesh.get());
    }
    finish(state, bytes);
}

void BM_TinyObjLoadObj(benchmark::State& state) {
    const std::string& path = objPath();
    const std::size_t bytes = fileBytes(path);
    configure(state, bytes);
    for (auto _ : state) {
        // Fresh containers in each pass: no capacity is carried over, and freeing them is part of
        // the time, as for the mesh in BM_ReadObjMesh.
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warning;
        std::string error;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str()))
            state.SkipWithError("tinyobjloader failed");
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    finish(state, bytes);
}

// Only z depends on the frame: frame 99 is frame 0 moved by 0.99, so neighbouring frames differ
// and blending them has an effect.
std::vector<Vec3f> meshPoints(std::size_t frame) {
    std::vector<Vec3f> points(kMeshPoints);
    for (std::size_t i = 0; i < kMeshPoints; ++i) {
        const uint64_t h = hashMix(i);
        points[i] = {unitFloat(h), unitFloat(hashMix(h)),
                     unitFloat(hashMix(h + 1)) + 0.01f * static_cast<float>(frame)};
    }
    return points;
}

// Strips of triangles over the points, as a scalp's topology would index them.
std::vector<ScalpMesh::Triangle> meshTriangles() {
    std::vector<ScalpMesh::Triangle> triangles;
    // Each triangle starts one point after the last: {0, 1, 2}, {1, 2, 3} and so on to {49997,
    // 49998, 49999}, 49,998 in all.
    for (int32_t i = 0; i + 2 < static_cast<int32_t>(kMeshPoints); ++i)
        triangles.push_back({i, i + 1, i + 2});
    return triangles;
}

abc::XformSample transformOf(std::vector<abc::XformOp> ops) {
    abc::XformSample sample;
    sample.ops = std::move(ops);
    return sample;
}

// Fills the leading channels and leaves the rest at their defaults: RotateY passes one, Translate
// three. The list must not be longer than the channel array, since std::copy does not check.
abc::XformOp op(abc::XformOpType type, std::vector<double> channels) {
    abc::XformOp result;
    result.type = type;
    std::copy(channels.begin(), channels.end(), result.channels.begin());
    return result;
}

// /root/rig/head/headShape: root and head still, rig turning over the frames; the mesh moves.
const std::string& animatedMeshPath() {
    static const std::string path = [] {
        const std::string file = benchPath("animated.abc");
        removeInputsAtExit();
        abc::ArchiveWriter writer(file);
        // One sampling shared by the transforms and the mesh; sample f belongs to time f / 24,
        // which is how BM_AlembicPointsAt asks for it.
        const uint32_t ts = writer.addTimeSampling(abc::TimeSampling::uniform(1.0 / 24, 0.0));
        abc::XformWriter root = writer.top().addXform("root", ts);
        abc::XformWriter rig = root.addXform("rig", ts);
        abc::XformWriter head = rig.addXform("head", ts);
        abc::MeshWriter mesh = head.addMesh("headShape", ts);
        std::vector<int32_t> indices;
        // Swaps the last two corners, which reverses the winding: {0, 1, 2} is stored as 0, 2, 1.
        for (const ScalpMesh::Triangle& t : meshTriangles())
            indices.insert(indices.end(), {t[0], t[2], t[1]});
        const std::vector<int32_t> counts(indices.size() / 3, 3);
        for (std::size_t f = 0; f < kFrames; ++f) {
            root.set(transformOf({op(abc::XformOpType::Translate, {0, 1.6, 0})}));
            rig.set(transformOf(
                {op(abc::XformOpType::RotateY, {static_cast<double>(f)}),
                 op(abc::XformOpType::Translate, {0.01 * static_cast<double>(f), 0, 0})}));
            head.set(transformOf({op(abc::XformOpType::Scale, {1.1, 1.1, 1.1})}));
            const std::vector<Vec3f> points = meshPoints(f);
            abc::MeshSample sample;
            sample.positions = points;
            // The topology is given with the first sample only. The spans view `indices` and
            // `counts`, which therefore live outside the loop.
            if (f == 0) {
                sample.faceIndices = std::span<const int32_t>(indices);
                sample.faceCounts = std::span<const int32_t>(counts);
            }
            mesh.set(sample);
        }
        // Closed before the path is returned, because the reader opens the file straight
        // afterwards.
        writer.close();
        return file;
    }();
    return path;
}

// At each frame's time, as the groom scene asks; second argument 1: halfway between frames, so
// that two samples of the positions are read and blended.
void BM_AlembicPointsAt(benchmark::State& state) {
    const std::size_t bytes = kMeshPoints * sizeof(Vec3f);
    configure(state, bytes);
    const double offset = state.range(1) != 0 ? 0.5 : 0.0;
    // Opened once, so the loop times point queries without the cost of opening the archive.
    const AlembicMeshReader reader(animatedMeshPath(), "");
    std::size_t frame = 0;
    for (auto _ : state) {
        const std::vector<Vec3f> points =
            reader.pointsAt((static_cast<double>(frame) + offset) / 24.0);
        benchmark::DoNotOptimize(points.data());
        // Wraps after frame 98, so that the half-frame offset still has a following sample: the
        // latest time is 98.5 / 24, between frames 98 and 99.
        frame = (frame + 1) % (kFrames - 1);
    }
    finish(state, bytes);
}

void BM_MemcpyOfThePoints(benchmark::State& state) {
    const std::size_t bytes = kMeshPoints * sizeof(Vec3f);
    configure(state, bytes);
    const std::vector<Vec3f> source = meshPoints(0);
    for (auto _ : state) {
        // Allocates in each pass because pointsAt also returns a new vector; reusing one buffer
        // would favour the memcpy.
        std::vector<Vec3f> copy(source.size());
        std::memcpy(copy.data(), source.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    finish(state, bytes);
}

// Every frame's positions, plus the first frame's indices and counts: what the writer stores.
std::size_t writtenBytes() {
    // Four integers per triangle are its three indices and its one face count: 49,998 x 16 =
    // 799,968 bytes beside the positions.
    return kFrames * kMeshPoints * sizeof(Vec3f) + meshTriangles().size() * 4 * sizeof(int32_t);
}

void BM_AlembicMeshWriter(benchmark::State& state) {
    configure(state, writtenBytes());
    // All 100 meshes are built before the loop, so generating points is not timed.
    std::vector<ScalpMesh> frames;
    for (std::size_t f = 0; f < kFrames; ++f)
        frames.emplace_back(meshPoints(f), meshTriangles());
    const std::string path = benchPath("written.abc");
    for (auto _ : state) {
        // Each pass starts without the file, as the plain write does with unlink.
        std::filesystem::remove(path);
        AlembicMeshWriter writer(path, "head", 0.0, 1.0 / 24);
        for (const ScalpMesh& frame : frames)
            writer.writeFrame(frame);
        // Closing is inside the timing, so whatever the writer leaves until then is counted.
        writer.close();
    }
    finish(state, writtenBytes());
    std::filesystem::remove(path);
}

void BM_PlainWriteOfTheBytes(benchmark::State& state) {
    const std::size_t bytes = writtenBytes();
    configure(state, bytes);
    const std::vector<char> buffer(bytes, 'x');
    const std::string path = benchPath("written.raw");
    for (auto _ : state) {
        ::unlink(path.c_str());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t done = 0;
        // write() may take only part of the buffer, so the loop goes on from `done`; a failed open
        // or write leaves it short of `bytes`.
        while (fd >= 0 && done < bytes) {
            const ssize_t n = ::write(fd, buffer.data() + done, bytes - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (done != bytes)
            state.SkipWithError("the plain write failed");
    }
    finish(state, bytes);
    std::filesystem::remove(path);
}

// Real time is used because the main thread's processor time would miss work done on other
// threads.
void threadCases(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void pointCases(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_ObjPlainRead)->Apply(threadCases);
BENCHMARK(BM_ParseObj)->Apply(threadCases);
BENCHMARK(BM_ReadObjMesh)->Apply(threadCases);
BENCHMARK(BM_TinyObjLoadObj)->Apply(threadCases);
// The arguments are the thread count and the half-frame switch, so both kinds of query run at both
// thread counts.
BENCHMARK(BM_AlembicPointsAt)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_MemcpyOfThePoints)->Apply(pointCases);
BENCHMARK(BM_AlembicMeshWriter)->Apply(threadCases);
BENCHMARK(BM_PlainWriteOfTheBytes)->Apply(threadCases);

} // namespace
} // namespace velloran
