// The display builder and the strand writers on N strands of P points with widths and a
// "clumpId" channel. Writers run beside a parallel memcpy of the same bytes at the same thread
// count (counter vsMemcpy), the keys beside a parallel sum of the same bytes as 64-bit words
// in the same blocks (vsFloor, GB/s), density colouring beside nanoflann's 9-nearest search
// over the same roots (vsNanoflann). Goals: positions <= 1.25x, indices, uv and colours <= 2x,
// frames <= 3x, keys <= 3x, density <= 1.2x, a 1 % write <= 2 % of the full one (vsFull), an
// unchanged build under 50 us. The writers run at 1, 8 and every hardware thread; the four
// streams of lit lines written one after another as the viewport uploads them (positions,
// indices, frames, uv) take under 40 ms together at 1M strands of 16 points and 8 threads.
//
// The strand level of detail on 1M strands of 16 points with widths, grouped by "clumpId" into
// 10,000 clumps of 100 or by the grid over the roots: regrouping beside a std::sort of the 1M
// (clump, hash) keys (vsSort, goal <= 1x), the line indices beside StrandLines::writeIndices of
// the same strands into a new list as lineIndices returns one (vsWriteIndices, goal <= 1.5x; and
// into a kept buffer, vsWriteInPlace), an update under the same view under 1 ms at all threads.
//
// The overlays as the display builds them: the guide group of 10,000 guides of 16 points with
// the default smoothing and dots, rebuilt for a new guides version as during a stroke (goal
// without tubes under 8 ms at one thread, half a 60 Hz frame; with tubes, with every guide
// moved and at 8 threads, reported), and on one thread the flow drawing on a
// 100,000-vertex scalp with 500 pins on 20 lines and 20 sinks, whose field ticks run beside
// the same closest-point queries alone (ticksVsFloor, goal <= 1.3x).
//
// The mesh layers at 1 thread and all threads, each fill beside a parallel memcpy of the bytes
// it writes into a buffer already in memory (vsMemcpy) and into fresh memory (vsFreshMemcpy,
// what a fill that returns new arrays also pays): instanceMarkersAndMeshes of 200,000 markers
// and of 4,000 placements of a 500-triangle prototype (goal <= 3x), scaleMeshGeometry of 1M
// vertices (goal <= 1.5x), cardsDisplayMesh of 100,000 cards of 8 rows of 3 and
// strandMeshGeometry of 100,000 tubes of 16 points and 6 sides (goals <= 3x); pointVisibility of
// 100,000 points under a 100,352-triangle scalp beside the same rays through
// ScalpMesh::intersectRay alone (vsRays, goal <= 1.1x).

#include "nanoflannPoints.h"

#include "ThreadScope.h"
#include "display/DisplayBuilder.h"
#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "display/StrandLod.h"
#include "display/cardsDisplayMesh.h"
#include "display/detail/flowFieldTicks.h"
#include "display/flowArrowLines.h"
#include "display/groupIndexRuns.h"
#include "display/instanceMarkersAndMeshes.h"
#include "display/pointVisibility.h"
#include "display/scaleMeshGeometry.h"
#include "display/strandColorSources.h"
#include "display/strandLodView.h"
#include "display/strandMeshGeometry.h"
#include "guides/FlowField.h"
#include "guides/GuideHierarchy.h"
#include "mesh/InstancePlacement.h"
#include "mesh/ScaleMesh.h"
#include "mesh/ScalpMesh.h"
#include "secondsSince.h"
#include "strands/CardMesh.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velloran {
namespace {

using bench::secondsSince;
using bench::ThreadScope;

using Clock = std::chrono::steady_clock;

// One fixture at a time: the largest is 1M x 32 points.
std::shared_ptr<const StrandSet> fixture(uint64_t strands, uint64_t points) {
    static std::pair<uint64_t, uint64_t> held{0, 0};
    static std::shared_ptr<const StrandSet> set;
    if (held == std::make_pair(strands, points))
        return set;
    set.reset();
    auto made = std::make_shared<StrandSet>();
    made->resetUniform(strands, points, StrandSet::keepPointsUninitialised);
    std::vector<Vec3f>& p = made->mutablePoints();
    std::vector<float>& w = made->widths.mutate(made->arrayMutex);
    std::vector<uint64_t>& ids = made->ids.mutate(made->arrayMutex);
    std::vector<float>& clump = made->addStrandChannel("clumpId", 0.0f);
    parallelFor(
        0, strands,
        [&](std::size_t i) {
            ids[i] = 3 * i + 1;
            clump[i] = static_cast<float>(i / 64);
            const float x = static_cast<float>(i % 1000) * 0.001f;
            const float z = static_cast<float>(i / 1000) * 0.001f;
            for (uint64_t j = 0; j < points; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(points - 1);
                p[i * points + j] = {x + 0.01f * t * t, t * 0.2f, z + 0.005f * t};
                w[i * points + j] = 0.01f * (1.0f - 0.5f * t);
            }
        },
        1024);
    set = std::move(made);
    held = {strands, points};
    return set;
}

DisplayInputs inputsOf(std::shared_ptr<const StrandSet> strands) {
    DisplayInputs inputs;
    inputs.strands = std::move(strands);
    inputs.strandsVersion = 1;
    inputs.strandsIdentity = 1;
    return inputs;
}

void memcpyBlocks(void* dst, const void* src, std::size_t bytes) {
    constexpr std::size_t block = std::size_t{65536} * 12;
    auto* to = static_cast<unsigned char*>(dst);
    const auto* from = static_cast<const unsigned char*>(src);
    parallelFor(0, (bytes + block - 1) / block, [&](std::size_t b) {
        const std::size_t begin = b * block;
        std::memcpy(to + begin, from + begin, std::min(block, bytes - begin));
    });
}

void sizeArgs(benchmark::internal::Benchmark* b) {
    for (const int64_t n : {100000, 1000000})
        for (const int64_t p : {16, 32})
            for (const int64_t t : {1, 0})
                b->Args({n, p, t});
    b->ArgNames({"strands", "points", "threads"});
    b->Unit(benchmark::kMillisecond);
}

void sizes(benchmark::internal::Benchmark* b) {
    sizeArgs(b);
    b->UseRealTime();
}

void BM_BuildFirst(benchmark::State& state) {
    const auto set = fixture(state.range(0), state.range(1));
    const ThreadScope threads(state.range(2));
    const DisplayInputs inputs = inputsOf(set);
    const DisplaySettings settings;
    for (auto _ : state) {
        DisplayBuilder builder;
        benchmark::DoNotOptimize(&builder.build(inputs, settings));
    }
}

void BM_BuildUnchanged(benchmark::State& state) {
    const auto set = fixture(state.range(0), state.range(1));
    const ThreadScope threads(state.range(2));
    const DisplayInputs inputs = inputsOf(set);
    const DisplaySettings settings;
    DisplayBuilder builder;
    builder.build(inputs, settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(&builder.build(inputs, settings));
}

void BM_BuildColourRange(benchmark::State& state) {
    const auto set = fixture(state.range(0), state.range(1));
    const ThreadScope threads(state.range(2));
    const DisplayInputs inputs = inputsOf(set);
    DisplaySettings settings;
    settings.colorMode = 2;
    DisplayBuilder builder;
    builder.build(inputs, settings);
    for (auto _ : state) {
        settings.colorMax += 1.0f;
        benchmark::DoNotOptimize(&builder.build(inputs, settings));
    }
}

void BM_BuildNewSerialSameTopology(benchmark::State& state) {
    const auto set = fixture(state.range(0), state.range(1));
    const ThreadScope threads(state.range(2));
    DisplayInputs inputs = inputsOf(set);
    const DisplaySettings settings;
    DisplayBuilder builder;
    builder.build(inputs, settings);
    for (auto _ : state) {
        ++inputs.strandsVersion;
        ++inputs.strandsIdentity;
        benchmark::DoNotOptimize(&builder.build(inputs, settings));
    }
}

enum class Stream { positions, indices, frames, uv, colors };

// Bytes a stream writes for the strands [first, end).
std::size_t streamBytes(const StrandLines& lines, Stream s, uint64_t first, uint64_t end) {
    const std::vector<uint64_t>& o = lines.strands->offsets.get();
    const std::size_t points = o[end] - o[first];
    switch (s) {
    case Stream::positions:
        return 12 * points;
    case Stream::indices:
        return 4 * (lines.indexOffset(end) - lines.indexOffset(first));
    case Stream::frames:
        return 24 * points;
    case Stream::uv:
        return 8 * points;
    default:
        return 16 * points;
    }
}

void writeStream(const StrandLines& lines, const StrandColors& colors, Stream s, unsigned char* dst,
                 uint64_t first, uint64_t end) {
    const std::vector<uint64_t>& o = lines.strands->offsets.get();
    const std::size_t points = o[end] - o[first];
    switch (s) {
    case Stream::positions:
        lines.writePositions(reinterpret_cast<float*>(dst), first, end);
        break;
    case Stream::indices:
        lines.writeIndices(reinterpret_cast<uint32_t*>(dst), first, end);
        break;
    case Stream::frames:
        lines.writeFrames(reinterpret_cast<float*>(dst), reinterpret_cast<float*>(dst) + 3 * points,
                          first, end);
        break;
    case Stream::uv:
        lines.writeUv(reinterpret_cast<float*>(dst), 2, first, end);
        break;
    default:
        colors.writeColors(reinterpret_cast<float*>(dst), first, end);
        break;
    }
}

// Every 100th run of 64 strands: 1 % of the strands.
std::vector<IndexRun> onePercentRuns(uint64_t strands) {
    std::vector<uint32_t> changed;
    for (uint64_t s = 0; s + 64 <= strands; s += 6400)
        for (uint64_t k = 0; k < 64; ++k)
            changed.push_back(static_cast<uint32_t>(s + k));
    return groupIndexRuns(changed, 64);
}

void writerBenchmark(benchmark::State& state, Stream stream, bool partial) {
    const auto set = fixture(state.range(0), state.range(1));
    const ThreadScope threads(state.range(2));
    const StrandLines lines(set, nullptr, true, nullptr);
    StrandColors colors;
    colors.strands = set;
    colors.colors.assign(set->strandCount(), {0.5f, 0.4f, 0.3f});
    const uint64_t n = set->strandCount();
    const std::size_t bytes = streamBytes(lines, stream, 0, n);
    std::vector<unsigned char> dst(bytes), src(bytes, 1);
    const std::vector<IndexRun> runs = onePercentRuns(n);
    double writer = 0.0, peer = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        if (partial) {
            // The runs are independent: written side by side, as the full write spreads over
            // the threads.
            parallelFor(0, runs.size(), [&](std::size_t k) {
                const IndexRun& r = runs[k];
                const std::size_t at = streamBytes(lines, stream, 0, r.begin);
                writeStream(lines, colors, stream, dst.data() + at, r.begin, r.end);
            });
        } else {
            writeStream(lines, colors, stream, dst.data(), 0, n);
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        writer += seconds;
        start = Clock::now();
        if (partial)
            writeStream(lines, colors, stream, dst.data(), 0, n);
        else
            memcpyBlocks(dst.data(), src.data(), bytes);
        peer += secondsSince(start);
        benchmark::ClobberMemory();
    }
    state.counters[partial ? "vsFull" : "vsMemcpy"] = writer / peer;
    std::size_t written = bytes;
    if (partial) {
        written = 0;
        for (const IndexRun& r : runs)
            written += streamBytes(lines, stream, r.begin, r.end);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(written));
}

void BM_WriteLineStreams(benchmark::State& state) {
    const auto set = fixture(state.range(0), state.range(1));
    const ThreadScope threads(state.range(2));
    const StrandLines lines(set, nullptr, true, nullptr);
    const StrandColors colors;
    const uint64_t n = set->strandCount();
    const Stream streams[] = {Stream::positions, Stream::indices, Stream::frames, Stream::uv};
    std::vector<std::vector<unsigned char>> dst;
    std::size_t largest = 0, total = 0;
    for (const Stream s : streams) {
        dst.emplace_back(streamBytes(lines, s, 0, n));
        largest = std::max(largest, dst.back().size());
        total += dst.back().size();
    }
    const std::vector<unsigned char> src(largest, 1);
    double writer = 0.0, peer = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (std::size_t k = 0; k < dst.size(); ++k)
            writeStream(lines, colors, streams[k], dst[k].data(), 0, n);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        writer += seconds;
        start = Clock::now();
        for (std::vector<unsigned char>& d : dst)
            memcpyBlocks(d.data(), src.data(), d.size());
        peer += secondsSince(start);
        benchmark::ClobberMemory();
    }
    state.counters["vsMemcpy"] = writer / peer;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total));
}

void BM_WritePositions(benchmark::State& s) { writerBenchmark(s, Stream::positions, false); }
void BM_WriteIndices(benchmark::State& s) { writerBenchmark(s, Stream::indices, false); }
void BM_WriteFrames(benchmark::State& s) { writerBenchmark(s, Stream::frames, false); }
void BM_WriteUv(benchmark::State& s) { writerBenchmark(s, Stream::uv, false); }
void BM_WriteColors(benchmark::State& s) { writerBenchmark(s, Stream::colors, false); }
void BM_WritePositionsOnePercent(benchmark::State& s) {
    writerBenchmark(s, Stream::positions, true);
}
void BM_WriteIndicesOnePercent(benchmark::State& s) { writerBenchmark(s, Stream::indices, true); }
void BM_WriteFramesOnePercent(benchmark::State& s) { writerBenchmark(s, Stream::frames, true); }
void BM_WriteUvOnePercent(benchmark::State& s) { writerBenchmark(s, Stream::uv, true); }
void BM_WriteColorsOnePercent(benchmark::State& s) { writerBenchmark(s, Stream::colors, true); }

// The read floor of the keys: the offsets, ids and widths summed as 64-bit words in the blocks
// the keys hash, all blocks in one loop as the keys take them.
uint64_t keyFloorSum(const StrandSet& set) {
    struct Array {
        const char* data;
        std::size_t bytes;
        std::size_t blockBytes;
    };
    const Array arrays[] = {
        {reinterpret_cast<const char*>(set.offsets.get().data()), 8 * set.offsets.get().size(),
         8 * strandKeyBlock},
        {reinterpret_cast<const char*>(set.ids.get().data()), 8 * set.ids.get().size(),
         8 * strandKeyBlock},
        {reinterpret_cast<const char*>(set.widths.get().data()), 4 * set.widths.get().size(),
         4 * strandKeyBlock},
    };
    std::vector<std::pair<const Array*, std::size_t>> blocks;
    for (const Array& a : arrays)
        for (std::size_t begin = 0; begin < a.bytes; begin += a.blockBytes)
            blocks.emplace_back(&a, begin);
    std::vector<uint64_t> sums(blocks.size());
    parallelFor(0, blocks.size(), [&](std::size_t b) {
        const Array& a = *blocks[b].first;
        const std::size_t begin = blocks[b].second;
        const std::size_t words = std::min(a.blockBytes, a.bytes - begin) / 8;
        const auto* w = reinterpret_cast<const uint64_t*>(a.data + begin);
        uint64_t s = 0;
        for (std::size_t k = 0; k < words; ++k)
            s += w[k];
        sums[b] = s;
    });
    uint64_t total = 0;
    for (const uint64_t s : sums)
        total += s;
    return total;
}

void BM_StrandLinesKeys(benchmark::State& state) {
    const auto set = fixture(1000000, 16);
    const ThreadScope threads(state.range(0));
    const std::size_t bytes =
        8 * set->offsets.get().size() + 8 * set->ids.get().size() + 4 * set->widths.get().size();
    double keys = 0.0, floor = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const StrandLines lines(set, nullptr, true, nullptr);
        benchmark::DoNotOptimize(lines.widthKey);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        keys += seconds;
        start = Clock::now();
        benchmark::DoNotOptimize(keyFloorSum(*set));
        floor += secondsSince(start);
    }
    state.counters["vsFloor"] = keys / floor;
    state.counters["GB/s"] =
        static_cast<double>(bytes) * static_cast<double>(state.iterations()) / keys * 1e-9;
}

void BM_DensityColors(benchmark::State& state) {
    const auto set = fixture(1000000, 16);
    const ThreadScope threads(state.range(0));
    std::vector<Vec3f> roots;
    for (uint64_t i = 0; i < set->strandCount(); ++i)
        roots.push_back(set->strandPoints(i)[0]);
    const bench::NanoflannPoints cloud{roots};
    double ours = 0.0, peer = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const std::vector<Vec3f> colors = strandColorsByMode(*set, nullptr, 5, "", 0, 1);
        benchmark::DoNotOptimize(colors.data());
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        start = Clock::now();
        const bench::NanoflannPointTree tree(3, cloud,
                                             nanoflann::KDTreeSingleIndexAdaptorParams(10));
        std::vector<float> far(roots.size());
        parallelFor(
            0, roots.size(),
            [&](std::size_t i) {
                uint32_t found[9];
                float d[9];
                const float p[3] = {roots[i].x, roots[i].y, roots[i].z};
                const std::size_t n = tree.knnSearch(p, 9, found, d);
                far[i] = n ? d[n - 1] : 0.0f;
            },
            256);
        benchmark::DoNotOptimize(far.data());
        peer += secondsSince(start);
    }
    state.counters["vsNanoflann"] = ours / peer;
}

// 1M strands of 16 points on a 1000 x 1000 grid of pitch 0.001, each 10 x 10 block of roots a
// clump whose strands close in on its centre towards the tips; with channel, "clumpId" holds
// the block. One at a time.
std::shared_ptr<const StrandSet> lodFixture(bool channel) {
    static int held = -1;
    static std::shared_ptr<const StrandSet> set;
    if (held == static_cast<int>(channel))
        return set;
    set.reset();
    constexpr uint64_t strands = 1000000, points = 16;
    auto made = std::make_shared<StrandSet>();
    made->resetUniform(strands, points, StrandSet::keepPointsUninitialised);
    std::vector<Vec3f>& p = made->mutablePoints();
    std::vector<float>& w = made->widths.mutate(made->arrayMutex);
    std::vector<uint64_t>& ids = made->ids.mutate(made->arrayMutex);
    std::vector<float> clump(strands);
    parallelFor(
        0, strands,
        [&](std::size_t i) {
            ids[i] = 3 * i + 1;
            const uint64_t gx = i % 1000, gz = i / 1000;
            clump[i] = static_cast<float>(gx / 10 + 100 * (gz / 10));
            const Vec3f root{0.001f * static_cast<float>(gx), 0.0f,
                             0.001f * static_cast<float>(gz)};
            const Vec3f centre{0.001f * (static_cast<float>(gx / 10 * 10) + 4.5f), 0.0f,
                               0.001f * (static_cast<float>(gz / 10 * 10) + 4.5f)};
            for (uint64_t j = 0; j < points; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(points - 1);
                p[i * points + j] = root + 0.5f * t * (centre - root) + Vec3f{0, 0.2f * t, 0};
                w[i * points + j] = 0.0002f * (1.0f - 0.5f * t);
            }
        },
        1024);
    if (channel)
        made->addStrandChannel(lodClumpAttribute, 0.0f) = std::move(clump);
    set = std::move(made);
    held = static_cast<int>(channel);
    return set;
}

const char* lodAttribute(int64_t channel) { return channel ? lodClumpAttribute : ""; }

// A view from distance d of the fixture's centre, 1000 pixels of focal length.
LodView lodViewAt(const StrandLod& lod, float d) {
    const Vec3f eye = lod.center() + Vec3f{0.0f, 0.6f * d, 0.8f * d};
    return strandLodView(eye, lod.center() - eye, 1000.0f, false, lod.center(), LodView{});
}

// At distance 2 every clump is thinned, at 3 more so, at 8 nearly every one is replaced.
constexpr float lodNear = 2.0f, lodMiddle = 3.0f, lodFar = 8.0f;
constexpr float lodClose = 0.5f;

void BM_LodSetSourceRegroup(benchmark::State& state) {
    const auto set = lodFixture(state.range(0) != 0);
    const ThreadScope threads(state.range(1));
    set->extent();
    // Two sets of other ids: every call groups afresh.
    auto renamed = std::make_shared<StrandSet>(*set);
    for (uint64_t& id : renamed->ids.mutate(renamed->arrayMutex))
        id += 1;
    const std::shared_ptr<const StrandSet> sources[2] = {set, renamed};
    StrandLod lod;
    lod.setSource(renamed, lodAttribute(state.range(0)));
    // The peer: the (clump, hash) keys of the grouping sorted at once.
    const ClumpSet& clumps = lod.clumps();
    std::vector<std::pair<uint64_t, uint64_t>> keys(set->strandCount()), sorting;
    for (uint64_t c = 0; c < clumps.clumpCount(); ++c)
        for (uint32_t k = clumps.clumpOffsets[c]; k < clumps.clumpOffsets[c + 1]; ++k)
            keys[clumps.order[k]] = {c, hashMix(set->ids.get()[clumps.order[k]])};
    double ours = 0.0, peer = 0.0;
    uint64_t at = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        lod.setSource(sources[at++ % 2], lodAttribute(state.range(0)));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        sorting = keys;
        start = Clock::now();
        std::sort(sorting.begin(), sorting.end());
        peer += secondsSince(start);
        benchmark::DoNotOptimize(sorting.data());
    }
    state.counters["vsSort"] = ours / peer;
    state.counters["clumps"] = static_cast<double>(lod.clumps().clumpCount());
}

void BM_LodSetSourceSameKey(benchmark::State& state) {
    const auto set = lodFixture(state.range(0) != 0);
    const ThreadScope threads(state.range(1));
    set->extent();
    const std::shared_ptr<const StrandSet> sources[2] = {set, std::make_shared<StrandSet>(*set)};
    StrandLod lod;
    lod.setSource(sources[1], lodAttribute(state.range(0)));
    uint64_t at = 0;
    for (auto _ : state)
        lod.setSource(sources[at++ % 2], lodAttribute(state.range(0)));
}

void BM_LodUpdateSameView(benchmark::State& state) {
    const auto set = lodFixture(state.range(0) != 0);
    const ThreadScope threads(state.range(1));
    StrandLod lod;
    lod.setSource(set, lodAttribute(state.range(0)));
    const LodView view = lodViewAt(lod, lodNear);
    const StrandLodSettings settings;
    lod.update(view, settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(lod.update(view, settings).key);
    state.counters["drawn"] = static_cast<double>(lod.selection().drawnStrands);
}

// Close enough that every clump is drawn whole and most of its segments are thin: each update
// marks the thin segments of every point, as a brush stroke's frames do at production size.
void BM_LodUpdateThinSegments(benchmark::State& state) {
    const auto set = lodFixture(state.range(0) != 0);
    const ThreadScope threads(state.range(1));
    StrandLod lod;
    lod.setSource(set, lodAttribute(state.range(0)));
    const LodView views[2] = {lodViewAt(lod, lodClose), lodViewAt(lod, lodClose * 1.1f)};
    const StrandLodSettings settings;
    uint64_t at = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lod.update(views[at++ % 2], settings).key);
    state.counters["thin"] = static_cast<double>(lod.selection().thinSegments);
    state.counters["drawn"] = static_cast<double>(lod.selection().drawnStrands);
}

void BM_LodUpdateZoom(benchmark::State& state) {
    const auto set = lodFixture(state.range(0) != 0);
    const ThreadScope threads(state.range(1));
    StrandLod lod;
    lod.setSource(set, lodAttribute(state.range(0)));
    const LodView views[2] = {lodViewAt(lod, lodNear), lodViewAt(lod, lodMiddle)};
    const StrandLodSettings settings;
    uint64_t at = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lod.update(views[at++ % 2], settings).key);
}

void BM_LodLineIndices(benchmark::State& state) {
    const auto set = lodFixture(state.range(0) != 0);
    const ThreadScope threads(state.range(1));
    StrandLod lod;
    lod.setSource(set, lodAttribute(state.range(0)));
    const LodSelection& selection = lod.update(lodViewAt(lod, lodNear), StrandLodSettings{});
    // The peer writes the index list of the same strands, copied into a set of their own.
    std::vector<uint64_t> drawn;
    for (const std::vector<uint32_t>& list : selection.levels)
        drawn.insert(drawn.end(), list.begin(), list.end());
    const StrandLines lines(std::make_shared<StrandSet>(set->subset(drawn)), nullptr, false,
                            nullptr);
    std::vector<uint32_t> written(lines.indexCount);
    LodRangeOffsets offsets{};
    double ours = 0.0, fresh = 0.0, inPlace = 0.0;
    for (auto _ : state) {
        // Each list is freed before the next one is made, so both reuse the same memory.
        Clock::time_point start = Clock::now();
        {
            const std::vector<uint32_t> indices = lod.lineIndices(offsets);
            benchmark::DoNotOptimize(indices.data());
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        start = Clock::now();
        {
            std::vector<uint32_t> list(lines.indexCount);
            lines.writeIndices(list.data());
            benchmark::DoNotOptimize(list.data());
        }
        fresh += secondsSince(start);
        start = Clock::now();
        lines.writeIndices(written.data());
        benchmark::ClobberMemory();
        inPlace += secondsSince(start);
    }
    // lineIndices returns a new list: the peer writes one too, and into a kept buffer.
    state.counters["vsWriteIndices"] = ours / fresh;
    state.counters["vsWriteInPlace"] = ours / inPlace;
    state.counters["indices"] = static_cast<double>(offsets[lodRangeCount]);
}

void BM_ClumpLines(benchmark::State& state) {
    const auto set = lodFixture(state.range(0) != 0);
    const ThreadScope threads(state.range(1));
    StrandLod lod;
    lod.setSource(set, lodAttribute(state.range(0)));
    const LodView view = lodViewAt(lod, lodFar);
    StrandColors colors;
    colors.strands = set;
    colors.colors.assign(set->strandCount(), {0.5f, 0.4f, 0.3f});
    colors.key = 3;
    // Width scales in turn: new lines and colours under the same lists.
    StrandLodSettings settings[2];
    settings[1].widthScale = 1.0001f;
    uint64_t at = 0;
    for (auto _ : state) {
        lod.update(view, settings[at++ % 2]);
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(lod.clumpLines().get());
        benchmark::DoNotOptimize(lod.clumpLineColors(colors).get());
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["lines"] = static_cast<double>(lod.selection().clumpLines.size());
}

// 10,000 guides of 16 points in 100 root groups, each a gentle arc off a 100 x 100 grid moved
// up by lift.
std::shared_ptr<const GuideHierarchy> guideFixture(float lift) {
    auto h = std::make_shared<GuideHierarchy>();
    for (uint32_t g = 1; g <= 100; ++g)
        h->addGroup("group" + std::to_string(g), 0);
    for (uint64_t i = 0; i < 10000; ++i) {
        std::vector<Vec3f> points(16);
        const float x = 0.01f * static_cast<float>(i % 100);
        const float z = 0.01f * static_cast<float>(i / 100);
        for (uint64_t j = 0; j < 16; ++j) {
            const float t = static_cast<float>(j) / 15.0f;
            points[j] = {x + 0.02f * t * t, lift + 0.1f * t, z + 0.01f * t};
        }
        h->addGuide(static_cast<uint32_t>(1 + i % 100), std::move(points), TubeSpec{}, i + 1);
    }
    return h;
}

// With moved, the guides alternate between two heights: every guide changes at every build,
// as when the whole groom is moved, where otherwise a stroke moves a few.
void BM_BuildGuides(benchmark::State& state) {
    static const std::shared_ptr<const GuideHierarchy> hierarchies[2] = {guideFixture(0.0f),
                                                                         guideFixture(0.001f)};
    const bool moved = state.range(1) != 0;
    const ThreadScope threads(state.range(2));
    DisplayInputs inputs;
    inputs.hierarchy = hierarchies[0];
    DisplaySettings settings;
    settings.showTubes = state.range(0) != 0;
    // Three builds first, as in the middle of a stroke: the layers then reuse the arrays of
    // those two builds back.
    DisplayBuilder builder;
    for (int build = 0; build < 3; ++build) {
        ++inputs.guidesVersion;
        builder.build(inputs, settings);
    }
    uint64_t at = 0;
    for (auto _ : state) {
        ++inputs.guidesVersion;
        if (moved)
            inputs.hierarchy = hierarchies[++at % 2];
        benchmark::DoNotOptimize(&builder.build(inputs, settings));
    }
    state.counters["curveVertices"] = static_cast<double>(builder.layer(7).vertexCount);
    state.counters["dots"] = static_cast<double>(builder.frame().guidePoints.positions.size());
    state.counters["tubeVertices"] = static_cast<double>(builder.layer(8).vertexCount);
}

// A grid of columns x rows vertices 0.004 apart in x and z, waved in y by
// amplitude * sin(kx x) * cos(kz z).
std::shared_ptr<const ScalpMesh> wavedGrid(int32_t columns, int32_t rows, float amplitude, float kx,
                                           float kz) {
    constexpr float pitch = 0.004f;
    std::vector<Vec3f> points;
    points.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const float x = pitch * static_cast<float>(c), z = pitch * static_cast<float>(r);
            points.push_back({x, amplitude * std::sin(kx * x) * std::cos(kz * z), z});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    for (int32_t r = 0; r + 1 < rows; ++r)
        for (int32_t c = 0; c + 1 < columns; ++c) {
            const int32_t a = r * columns + c;
            triangles.push_back({a, a + columns, a + columns + 1});
            triangles.push_back({a, a + columns + 1, a + 1});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

// A 250 x 400 grid of 100,000 vertices, gently waved, with 20 lines of 25 pins across it and
// 20 sinks of every kind between them.
struct FlowFixture {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const FlowField> flow;
};

const FlowFixture& flowFixture() {
    static const FlowFixture fixture = [] {
        const std::shared_ptr<const ScalpMesh> scalp = wavedGrid(250, 400, 0.02f, 6.0f, 6.0f);
        const auto at = [&](float x, float z) {
            return scalp->closestPoint({x, 0.0f, z}, std::numeric_limits<float>::infinity())
                .location;
        };
        FlowSet set;
        for (int32_t line = 0; line < 20; ++line)
            for (int32_t k = 0; k < 25; ++k) {
                FlowPin pin = makeFlowPin(
                    *scalp, at(0.1f + 0.03f * static_cast<float>(k), 0.05f + 0.075f * line),
                    {1.0f, 0.0f, 0.3f});
                pin.line = line;
                pin.seq = k;
                set.pins.push_back(pin);
            }
        const float angles[4] = {70.0f, -70.0f, 180.0f, 0.0f};
        for (int32_t s = 0; s < 20; ++s)
            set.sinks.push_back({at(0.15f + 0.2f * static_cast<float>(s % 4),
                                    0.1f + 0.3f * static_cast<float>(s / 4)),
                                 angles[s % 4], 0.05f});
        auto flow = std::make_shared<const FlowField>(set, *scalp);
        return FlowFixture{std::move(scalp), std::move(flow)};
    }();
    return fixture;
}

void BM_FlowArrowLines(benchmark::State& state) {
    const FlowFixture& f = flowFixture();
    const ThreadScope threads(1);
    const std::vector<Vec3f>& points = f.scalp->points();
    const uint64_t stride = detail::flowTickStride(points.size());
    double ticks = 0.0, floor = 0.0;
    uint64_t tickVertices = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        {
            DisplayGeometry arrows, field;
            flowArrowLines(*f.flow, *f.scalp, arrows, field);
            benchmark::DoNotOptimize(field.positions.data());
        }
        state.SetIterationTime(secondsSince(start));
        start = Clock::now();
        {
            DisplayGeometry field;
            detail::addFlowFieldTicks(*f.flow, *f.scalp, 0.001f, 0.01f, field);
            tickVertices = field.vertexCount();
            benchmark::DoNotOptimize(field.positions.data());
        }
        ticks += secondsSince(start);
        start = Clock::now();
        for (uint64_t i = 0; i < points.size(); i += stride)
            benchmark::DoNotOptimize(
                f.scalp->closestPoint(points[i], std::numeric_limits<float>::infinity()));
        floor += secondsSince(start);
    }
    state.counters["ticksVsFloor"] = ticks / floor;
    state.counters["ticks"] = static_cast<double>(tickVertices / 5);
}

// The bytes of a geometry's arrays.
std::size_t geometryBytes(const DisplayGeometry& g) {
    return 4 * (g.positions.size() + g.normals.size() + g.tangents.size() + g.colors.size() +
                g.texCoords.size() + g.indices.size());
}

// Times make() (a fill returning new geometry; its arrays are freed outside the timing) beside
// a parallel memcpy of the bytes it writes into a kept buffer and into fresh memory.
template <class Make>
void fillBenchmark(benchmark::State& state, const Make& make) {
    const ThreadScope threads(state.range(0));
    std::size_t bytes = geometryBytes(make());
    std::vector<unsigned char> src(bytes, 1), dst(bytes, 0);
    double ours = 0.0, warm = 0.0, fresh = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        DisplayGeometry g = make();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        benchmark::DoNotOptimize(g.positions.data());
        g = DisplayGeometry{};
        start = Clock::now();
        memcpyBlocks(dst.data(), src.data(), bytes);
        warm += secondsSince(start);
        {
            start = Clock::now();
            const std::unique_ptr<unsigned char[]> to(new unsigned char[bytes]);
            memcpyBlocks(to.get(), src.data(), bytes);
            benchmark::DoNotOptimize(to.get());
            fresh += secondsSince(start);
        }
        benchmark::ClobberMemory();
    }
    state.counters["vsMemcpy"] = ours / warm;
    state.counters["vsFreshMemcpy"] = ours / fresh;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// 500 triangles over 252 points: a closed mesh's proportions.
InstancePrototype benchPrototype() {
    InstancePrototype p;
    for (uint32_t k = 0; k < 252; ++k) {
        const float a = 0.1f * static_cast<float>(k);
        p.positions.push_back({std::cos(a), 0.01f * static_cast<float>(k), std::sin(a)});
        p.normals.push_back(normalized({std::cos(a), 0.2f, std::sin(a)}));
    }
    for (uint32_t t = 0; t < 500; ++t)
        p.indices.insert(p.indices.end(), {t % 252, (t + 1) % 252, (t + 7) % 252});
    p.valid = true;
    p.hash = 1;
    return p;
}

std::vector<InstancePlacement> benchPlacements(uint64_t count) {
    std::vector<InstancePlacement> placements(count);
    for (uint64_t i = 0; i < count; ++i) {
        const float a = 0.001f * static_cast<float>(i);
        InstancePlacement& p = placements[i];
        p.xAxis = {0.01f * std::cos(a), 0.0f, -0.01f * std::sin(a)};
        p.yAxis = {0.0f, 0.02f, 0.0f};
        p.zAxis = {0.01f * std::sin(a), 0.0f, 0.01f * std::cos(a)};
        p.position = {static_cast<float>(i % 1000) * 0.001f, 0.0f,
                      static_cast<float>(i / 1000) * 0.001f};
    }
    return placements;
}

void BM_InstanceMarkersAndMeshes(benchmark::State& state) {
    static const InstancePrototype prototype = benchPrototype();
    const bool meshes = state.range(1) != 0;
    // Prototype 1 is outside the table: every placement a marker.
    std::vector<InstancePlacement> placements = benchPlacements(meshes ? 4000 : 200000);
    for (InstancePlacement& p : placements)
        p.prototype = meshes ? 0 : 1;
    const std::vector<const InstancePrototype*> table{&prototype};
    fillBenchmark(state, [&] {
        DisplayGeometry markers, mesh;
        instanceMarkersAndMeshes(markers, mesh, placements, table);
        return meshes ? std::move(mesh) : std::move(markers);
    });
}

void BM_ScaleMeshGeometry(benchmark::State& state) {
    static const ScaleMesh mesh = [] {
        constexpr uint32_t vertices = 1000000;
        ScaleMesh m;
        m.positions.resize(vertices);
        m.normals.assign(vertices, {0.0f, 1.0f, 0.0f});
        m.tangents.assign(vertices, {1.0f, 0.0f, 0.0f});
        m.uvs.resize(vertices);
        m.colors.assign(vertices, {0.4f, 0.3f, 0.2f});
        for (uint32_t v = 0; v < vertices; ++v) {
            m.positions[v] = {0.001f * static_cast<float>(v % 1000), 0.0f,
                              0.001f * static_cast<float>(v / 1000)};
            m.uvs[v] = {static_cast<float>(v % 4 / 2), static_cast<float>(v % 2)};
        }
        // Quads of 4 vertices, 2 triangles each.
        for (uint32_t q = 0; q < vertices / 4; ++q)
            m.indices.insert(m.indices.end(),
                             {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
        return m;
    }();
    fillBenchmark(state, [&] { return scaleMeshGeometry(mesh); });
}

void BM_CardsDisplayMesh(benchmark::State& state) {
    static const CardMesh cards = [] {
        constexpr uint32_t count = 100000, rows = 8, across = 3;
        CardMesh m;
        m.positions.reserve(count * rows * across);
        for (uint32_t c = 0; c < count; ++c) {
            CardMesh::Card card;
            card.firstVertex = static_cast<uint32_t>(m.positions.size());
            card.rows = rows;
            card.widthSegments = across - 1;
            const float x = static_cast<float>(c % 1000) * 0.001f;
            const float z = static_cast<float>(c / 1000) * 0.001f;
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t j = 0; j < across; ++j) {
                    const auto b = static_cast<float>(m.positions.size());
                    m.positions.push_back(
                        {x + 0.0005f * static_cast<float>(j), 0.01f * static_cast<float>(r), z});
                    m.normals.push_back({0.0f, 0.0f, 1.0f});
                    m.texU.push_back(b * 1e-7f);
                    m.texV.push_back(static_cast<float>(r) / 7.0f);
                    m.tints.push_back({1.1f, 0.9f, 1.0f});
                    m.vertexIridescence.push_back(0.1f);
                }
            for (uint32_t r = 0; r + 1 < rows; ++r)
                for (uint32_t j = 0; j + 1 < across; ++j) {
                    const auto a = static_cast<int32_t>(card.firstVertex + r * across + j);
                    const auto acrossRows = static_cast<int32_t>(across);
                    m.quads.insert(m.quads.end(), {a, a + 1, a + acrossRows + 1, a + acrossRows});
                }
            m.cards.push_back(std::move(card));
        }
        return m;
    }();
    fillBenchmark(state, [&] { return cardsDisplayMesh(cards, true); });
}

void BM_StrandMeshGeometry(benchmark::State& state) {
    const std::vector<StrandMeshSource> sources{{"tubes", fixture(100000, 16), 0, 6, 1.0f, false}};
    const DisplaySettings settings;
    fillBenchmark(state, [&] { return strandMeshGeometry(sources, nullptr, settings); });
}

// A 225 x 225 grid of 100,352 triangles, waved, and 100,000 points under and above it.
struct VisibilityFixture {
    std::shared_ptr<const ScalpMesh> scalp;
    std::vector<Vec3f> points;
};

const VisibilityFixture& visibilityFixture() {
    static const VisibilityFixture fixture = [] {
        VisibilityFixture f;
        f.scalp = wavedGrid(225, 225, 0.05f, 9.0f, 7.0f);
        f.scalp->bvh();
        for (uint32_t i = 0; i < 100000; ++i) {
            const float x = static_cast<float>(i % 316) * 0.003f;
            const float z = static_cast<float>(i / 316) * 0.003f;
            f.points.push_back({x, i % 3 == 0 ? 0.2f : -0.1f, z});
        }
        return f;
    }();
    return fixture;
}

void BM_PointVisibility(benchmark::State& state) {
    const VisibilityFixture& f = visibilityFixture();
    const ThreadScope threads(state.range(0));
    const Vec3f eye{0.45f, 3.0f, 0.45f};
    constexpr float reach = 4.0f;
    const std::vector<std::shared_ptr<const ScalpMesh>> occluders{f.scalp};
    // The rays pointVisibility casts: one per block of n / 40000 points.
    const std::size_t stride = std::max<std::size_t>(1, f.points.size() / 40000);
    const std::size_t rays = (f.points.size() + stride - 1) / stride;
    std::vector<float> hits(rays);
    double ours = 0.0, floor = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(pointVisibility(f.points, eye, reach, occluders).data());
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        start = Clock::now();
        parallelFor(
            0, rays,
            [&](std::size_t a) {
                const Vec3f& v = f.points[a * stride];
                const Vec3f d = normalized(eye - v);
                float t = reach;
                f.scalp->intersectRay(v + d * (0.001f * reach), d, nullptr, &t);
                hits[a] = t;
            },
            256);
        floor += secondsSince(start);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["vsRays"] = ours / floor;
    state.counters["rays"] = static_cast<double>(rays);
}

void meshFillArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseManualTime();
}

void instanceArgs(benchmark::internal::Benchmark* b) {
    for (const int64_t meshes : {0, 1})
        for (const int64_t threads : {1, 0})
            b->Args({threads, meshes});
    b->ArgNames({"threads", "meshes"})->Unit(benchmark::kMillisecond)->UseManualTime();
}

void lodArgs(benchmark::internal::Benchmark* b) {
    for (const int64_t channel : {1, 0})
        for (const int64_t threads : {1, 0})
            b->Args({channel, threads});
    b->ArgNames({"clumpId", "threads"})->Unit(benchmark::kMillisecond);
}

void lodTimedArgs(benchmark::internal::Benchmark* b) {
    lodArgs(b);
    b->UseManualTime();
}

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseManualTime();
}

void writerSizes(benchmark::internal::Benchmark* b) {
    for (const int64_t n : {100000, 1000000})
        for (const int64_t p : {16, 32})
            for (const int64_t t : {1, 8, 0})
                b->Args({n, p, t});
    b->ArgNames({"strands", "points", "threads"});
    b->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_BuildFirst)->Apply(sizes);
BENCHMARK(BM_BuildUnchanged)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildColourRange)->Apply(sizes);
BENCHMARK(BM_BuildNewSerialSameTopology)->Apply(sizes);
BENCHMARK(BM_WritePositions)->Apply(writerSizes);
BENCHMARK(BM_WriteIndices)->Apply(writerSizes);
BENCHMARK(BM_WriteFrames)->Apply(writerSizes);
BENCHMARK(BM_WriteUv)->Apply(writerSizes);
BENCHMARK(BM_WriteColors)->Apply(writerSizes);
BENCHMARK(BM_WriteLineStreams)->Apply(writerSizes);
BENCHMARK(BM_WritePositionsOnePercent)->Apply(writerSizes);
BENCHMARK(BM_WriteIndicesOnePercent)->Apply(writerSizes);
BENCHMARK(BM_WriteFramesOnePercent)->Apply(writerSizes);
BENCHMARK(BM_WriteUvOnePercent)->Apply(writerSizes);
BENCHMARK(BM_WriteColorsOnePercent)->Apply(writerSizes);
BENCHMARK(BM_StrandLinesKeys)->Apply(threadArgs);
BENCHMARK(BM_DensityColors)->Apply(threadArgs);
BENCHMARK(BM_LodSetSourceRegroup)->Apply(lodTimedArgs);
BENCHMARK(BM_LodSetSourceSameKey)->Apply(lodArgs)->UseRealTime();
BENCHMARK(BM_LodUpdateSameView)->Apply(lodArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LodUpdateZoom)->Apply(lodArgs)->UseRealTime();
BENCHMARK(BM_LodUpdateThinSegments)->Apply(lodArgs)->UseRealTime();
BENCHMARK(BM_LodLineIndices)->Apply(lodTimedArgs);
BENCHMARK(BM_ClumpLines)->Apply(lodTimedArgs);
BENCHMARK(BM_BuildGuides)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 8}})
    ->ArgNames({"tubes", "moved", "threads"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowArrowLines)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_InstanceMarkersAndMeshes)->Apply(instanceArgs);
BENCHMARK(BM_ScaleMeshGeometry)->Apply(meshFillArgs);
BENCHMARK(BM_CardsDisplayMesh)->Apply(meshFillArgs);
BENCHMARK(BM_StrandMeshGeometry)->Apply(meshFillArgs);
BENCHMARK(BM_PointVisibility)->Apply(meshFillArgs);

} // namespace
} // namespace velloran
