// Parallel loops against plain TBB, and the StrandSet operations against hand-written
// equivalents. Every case runs at 1 thread and at all threads (argument 0).
#include "strands/StrandSet.h"
#include "strands/memoryCaches.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// Times the library's loops and strand operations next to peers that do the same work directly on
// TBB and plain vectors. Library cases set the shared thread count from argument 0 before their
// timed loop and put it back to 0 at the end, because the next case inherits it; peers pass the
// argument to inPeerArena instead. The StrandSet cases and their peers read one set built by
// benchSet, which must stay unchanged, so the ones that write work on a copy. Where spares or
// buffers matter, they are prepared before timing starts.
constexpr uint64_t benchStrands = 250000;
constexpr uint64_t benchPointsPerStrand = 32;

// Registers two runs of a case: argument 0 is 1 for a single thread, then 0 for all threads.
void threadArgs(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(0); }

// The peer runs in the same arena our loops use: one of `threads` threads, or the default.
template <class F>
void inPeerArena(std::size_t threads, const F& f) {
    // With 0, f runs directly in the caller's current arena, at TBB's default width.
    if (threads == 0) {
        f();
        return;
    }
    // Any nonzero count lands in this arena, whose single slot is reserved for the calling thread,
    // so no worker can join. It is static, so its construction is paid once per callable type and
    // not in each iteration. execute returns only after f has finished, which keeps the locals
    // that f captures by reference alive.
    static tbb::task_arena arena(1, 1);
    arena.execute(f);
}

// ---- parallelFor against tbb::parallel_for ----

struct LoopData {
    // The inputs are constant and out is sized up front, so every element computes 1.5 * 3 + 0.25
    // = 4.75 and the timed loop never allocates.
    std::vector<float> a, b, out;
    explicit LoopData(std::size_t n) : a(n, 1.5f), b(n, 0.25f), out(n) {}
};

// Times parallelFor's own cost: the body does nothing, so what remains is splitting the range,
// scheduling and the call per index. Arguments are threads, element count and grain.
void BM_ParallelForEmpty(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(state.range(1));
    const std::size_t grain = static_cast<std::size_t>(state.range(2));
    setThreadCount(threads);
    for (auto _ : state)
        parallelFor(
            0, n, [](std::size_t) {}, grain);
    setThreadCount(0);
}

// The TBB side of the empty loop. The body receives a whole subrange and iterates over it itself,
// and the auto partitioner may hand out pieces larger than the grain.
void BM_TbbParallelForEmpty(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(state.range(1));
    const std::size_t grain = static_cast<std::size_t>(state.range(2));
    for (auto _ : state)
        inPeerArena(threads, [&] {
            tbb::parallel_for(
                tbb::blocked_range<std::size_t>(0, n, grain),
                [](const tbb::blocked_range<std::size_t>& r) {
                    for (std::size_t i = r.begin(); i < r.end(); ++i) {
                    }
                },
                tbb::auto_partitioner());
        });
}

// A light body over real memory. Each index writes only its own out[i], so the tasks need no
// locking.
void BM_ParallelForMultiplyAdd(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(state.range(1));
    const std::size_t grain = static_cast<std::size_t>(state.range(2));
    LoopData d(n);
    setThreadCount(threads);
    for (auto _ : state) {
        parallelFor(
            0, n, [&d](std::size_t i) { d.out[i] = d.a[i] * 3.0f + d.b[i]; }, grain);
        // Makes the compiler assume that memory is read here; without it the stores to out, which
        // nothing reads afterwards, could be dropped.
        benchmark::ClobberMemory();
    }
    setThreadCount(0);
}

// The same arithmetic with the index loop inside the task body, where the compiler sees it as one
// plain loop over a subrange.
void BM_TbbParallelForMultiplyAdd(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(state.range(1));
    const std::size_t grain = static_cast<std::size_t>(state.range(2));
    LoopData d(n);
    for (auto _ : state) {
        inPeerArena(threads, [&] {
            tbb::parallel_for(
                tbb::blocked_range<std::size_t>(0, n, grain),
                [&d](const tbb::blocked_range<std::size_t>& r) {
                    for (std::size_t i = r.begin(); i < r.end(); ++i)
                        d.out[i] = d.a[i] * 3.0f + d.b[i];
                },
                tbb::auto_partitioner());
        });
        benchmark::ClobberMemory();
    }
}

// Registers eight cases: for each thread setting, a million elements at three grains, then one
// small loop.
void loopArgs(benchmark::internal::Benchmark* b) {
    for (const int threads : {1, 0}) {
        for (const int grain : {1, 256, 4096})
            b->Args({threads, 1000000, grain});
        // 100 elements are fewer than the grain of 256, so TBB's range is not divisible and runs
        // as one piece. This case shows what a loop costs when there is nothing to share out.
        b->Args({threads, 100, 256});
    }
}

BENCHMARK(BM_ParallelForEmpty)->Apply(loopArgs);
BENCHMARK(BM_TbbParallelForEmpty)->Apply(loopArgs);
BENCHMARK(BM_ParallelForMultiplyAdd)->Apply(loopArgs);
BENCHMARK(BM_TbbParallelForMultiplyAdd)->Apply(loopArgs);

// ---- StrandSet ----

// 250,000 strands of 32 points (96 MB of points), built once.
const StrandSet& benchSet() {
    // The set is allocated once and never deleted, so references and raw pointers into it stay
    // valid for the whole process. The first case that calls this pays for building it, which is
    // why the calls stand before the timed loops.
    static const StrandSet* set = [] {
        auto* s = new StrandSet;
        s->resetUniform(benchStrands, benchPointsPerStrand);
        // Both writable references are taken once, before the loop. The tasks then write disjoint
        // slots: strand i owns ids[i] and the 32 points from i * 32 on.
        std::vector<Vec3f>& points = s->points.mutate(s->arrayMutex);
        std::vector<uint64_t>& ids = s->ids.mutate(s->arrayMutex);
        parallelFor(0, benchStrands, [&](std::size_t i) {
            ids[i] = i;
            for (uint64_t j = 0; j < benchPointsPerStrand; ++j) {
                // Strands stand on a 500 by 500 grid and rise one unit per point. Strand 1234 has
                // x = 1234 % 500 = 234 and z = 1234 / 500 = 2, with y running from 0 to 31.
                const float t = static_cast<float>(j);
                points[i * benchPointsPerStrand + j] = {static_cast<float>(i % 500), t,
                                                        static_cast<float>(i / 500)};
            }
        });
        return s;
    }();
    return *set;
}

// Times copying a set and then changing every point through the per-strand accessor, so the
// duplication of the shared points and the 250,000 accessor calls are both in the result.
void BM_CopyAndWriteAllPoints(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const StrandSet& source = benchSet();
    StrandSet(source).mutableStrandPoints(0); // leaves a spare of the points' size
    for (auto _ : state) {
        // A new copy in each iteration starts from the source's points again. Reusing one copy
        // would time the writes alone after the first round.
        StrandSet copy(source);
        parallelFor(
            0, copy.strandCount(),
            [&copy](std::size_t s) {
                Vec3f* p = copy.mutableStrandPoints(s);
                for (uint64_t j = 0; j < benchPointsPerStrand; ++j)
                    p[j].y += 1.0f;
            },
            256);
        benchmark::DoNotOptimize(copy.points.get().data());
    }
    setThreadCount(0);
}

// The same copy and writes into a buffer allocated once, so neither side pays for new pages.
void BM_PlainCopyAndWriteAllPoints(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const std::vector<Vec3f>& source = benchSet().points.get();
    // Sized to all 8,000,000 points here, which also touches its pages before timing.
    std::vector<Vec3f> copy(source.size());
    for (auto _ : state) {
        inPeerArena(threads, [&] {
            // Restores the original values in each iteration. This copy runs on the calling thread
            // at either setting; only the additions below are spread over tasks.
            std::copy(source.begin(), source.end(), copy.begin());
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, benchStrands, 256),
                              [&copy](const tbb::blocked_range<std::size_t>& r) {
                                  for (std::size_t s = r.begin(); s < r.end(); ++s)
                                      for (uint64_t j = 0; j < benchPointsPerStrand; ++j)
                                          copy[s * benchPointsPerStrand + j].y += 1.0f;
                              });
            benchmark::DoNotOptimize(copy.data());
        });
    }
}

// Gives 125,000 indices in ascending order, 0, 2, 4 up to 249,998, so the gathers read the source
// forwards but skip every second strand.
std::vector<uint64_t> everyOtherStrand() {
    std::vector<uint64_t> indices;
    for (uint64_t i = 0; i < benchStrands; i += 2)
        indices.push_back(i);
    return indices;
}

void BM_Subset(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const std::vector<uint64_t> indices = everyOtherStrand();
    const StrandSet& set = benchSet();
    // The returned set is dropped at once, which is what hands its arrays back before the first
    // timed call.
    set.subset(indices); // leaves spares of the result's size
    for (auto _ : state) {
        const StrandSet sub = set.subset(indices);
        benchmark::DoNotOptimize(sub.points.get().data());
    }
    setThreadCount(0);
}

// The same gather written by hand (ids, roots, offsets, points and widths) into buffers
// allocated once.
void BM_HandWrittenGather(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const std::vector<uint64_t> indices = everyOtherStrand();
    const StrandSet& set = benchSet();
    // The source is never modified, so this pointer into its offsets holds for the whole run.
    const uint64_t* from = set.offsets.get().data();
    const std::size_t k = indices.size();
    // One entry more than there are strands, all zero at first. Entry 0 must stay 0, as the
    // running sum below starts from it.
    std::vector<uint64_t> offsets(k + 1);
    std::vector<uint64_t> ids(k);
    std::vector<StrandRoot> roots(k);
    // This size relies on the uniform 32 points per strand: 125,000 * 32 = 4,000,000.
    std::vector<Vec3f> points(k * benchPointsPerStrand);
    std::vector<float> widths(k * benchPointsPerStrand);
    for (auto _ : state) {
        inPeerArena(threads, [&] {
            // Each offset needs the one before it, so the sum is serial, and it must be complete
            // before the tasks below use offsets[j] as their destination. For j = 1 the source
            // strand is 2, from 64 to 96, so offsets[2] = 32 + 32 = 64.
            for (std::size_t j = 0; j < k; ++j)
                offsets[j + 1] = offsets[j] + (from[indices[j] + 1] - from[indices[j]]);
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, k, 256),
                              [&](const tbb::blocked_range<std::size_t>& r) {
                                  for (std::size_t j = r.begin(); j < r.end(); ++j) {
                                      // Tasks write only row j and the points from offsets[j] to
                                      // offsets[j + 1], so their outputs never overlap.
                                      const uint64_t s = indices[j];
                                      ids[j] = set.ids.get()[s];
                                      roots[j] = set.roots.get()[s];
                                      std::copy(set.points.get().begin() + from[s],
                                                set.points.get().begin() + from[s + 1],
                                                points.begin() + offsets[j]);
                                      std::copy(set.widths.get().begin() + from[s],
                                                set.widths.get().begin() + from[s + 1],
                                                widths.begin() + offsets[j]);
                                  }
                              });
            benchmark::DoNotOptimize(points.data());
        });
    }
}

// Appends the set to a copy of itself, ending at 500,000 strands and 16,000,000 points. Both the
// copy and the append are timed.
void BM_Append(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const StrandSet& set = benchSet();
    StrandSet(set).append(set); // leaves spares of the appended size in the pools
    for (auto _ : state) {
        StrandSet grown(set);
        grown.append(set);
        benchmark::DoNotOptimize(grown.points.get().data());
    }
    setThreadCount(0);
}

// Argument 1: 0 fresh arrays, 1 pooled spares filled, 2 pooled spares left uninitialised.
void BM_ResetUniform(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const int mode = static_cast<int>(state.range(1));
    // Flags are set for mode 2 only; modes 0 and 1 ask for fully initialised arrays and differ in
    // where the memory comes from.
    const unsigned flags =
        mode == 2 ? StrandSet::keepPointsUninitialised | StrandSet::keepWidthsUninitialised : 0u;
    if (mode != 0) {
        // The first result's arrays become the spares every later one is served from.
        StrandSet warm;
        warm.resetUniform(benchStrands, benchPointsPerStrand);
    }
    for (auto _ : state) {
        if (mode == 0) {
            // The set of the previous iteration gave its arrays to the pools when it was
            // destroyed, so mode 0 must empty them again each time, outside the clock, or it would
            // measure the same thing as mode 1.
            state.PauseTiming();
            releaseArrayPools();
            state.ResumeTiming();
        }
        StrandSet set;
        set.resetUniform(benchStrands, benchPointsPerStrand, flags);
        benchmark::DoNotOptimize(set.points.get().data());
    }
    // Keeps this case's spares from serving the cases that run after it.
    releaseArrayPools();
    setThreadCount(0);
}

// Times a full extent computation. The caches are invalidated on the copy, leaving the shared
// set's own untouched.
void BM_ExtentCold(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const StrandSet& set = benchSet();
    for (auto _ : state) {
        StrandSet copy(set);
        copy.invalidateCaches();
        benchmark::DoNotOptimize(copy.extent());
    }
    setThreadCount(0);
}

// Starts as an inverted box, so it is the neutral element of the reduction: the first point
// replaces both corners, and joining with an untouched Bounds changes nothing. A maxLength of 0
// works likewise, since lengths are never negative.
struct Bounds {
    Vec3f min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::max()};
    Vec3f max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
              -std::numeric_limits<float>::max()};
    float maxLength = 0.0f;
};

// Computes the box and the longest strand in one pass. Ranges are split between strands and never
// inside one, so a strand's length is always summed within a single task.
void BM_TbbReduceBounds(benchmark::State& state) {
    const std::size_t threads = static_cast<std::size_t>(state.range(0));
    const StrandSet& set = benchSet();
    const uint64_t* o = set.offsets.get().data();
    const Vec3f* p = set.points.get().data();
    for (auto _ : state) {
        inPeerArena(threads, [&] {
            const Bounds b = tbb::parallel_reduce(
                tbb::blocked_range<std::size_t>(0, set.strandCount(), 2048), Bounds{},
                [&](const tbb::blocked_range<std::size_t>& r, Bounds acc) {
                    // acc may already hold the result of earlier ranges, so it is extended and
                    // never reset; only len starts over for each strand.
                    for (std::size_t s = r.begin(); s < r.end(); ++s) {
                        float len = 0.0f;
                        for (uint64_t i = o[s]; i < o[s + 1]; ++i) {
                            acc.min = {std::min(acc.min.x, p[i].x), std::min(acc.min.y, p[i].y),
                                       std::min(acc.min.z, p[i].z)};
                            acc.max = {std::max(acc.max.x, p[i].x), std::max(acc.max.y, p[i].y),
                                       std::max(acc.max.z, p[i].z)};
                            // The first point of a strand has no segment behind it; without this
                            // test the gap from the previous strand's last point would be counted.
                            // Here 31 unit segments give a length of 31.
                            if (i > o[s])
                                len += length(p[i] - p[i - 1]);
                        }
                        acc.maxLength = std::max(acc.maxLength, len);
                    }
                    return acc;
                },
                [](Bounds a, const Bounds& b) {
                    a.min = {std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y),
                             std::min(a.min.z, b.min.z)};
                    a.max = {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y),
                             std::max(a.max.z, b.max.z)};
                    a.maxLength = std::max(a.maxLength, b.maxLength);
                    return a;
                });
            benchmark::DoNotOptimize(b);
        });
    }
}

void BM_ExtentAfterChange100(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const StrandSet& previous = benchSet();
    // Computes the source's extent before timing, so the loop does not pay for it.
    previous.extent();
    // A local edit: 100 neighbouring strands, as a brush stroke changes them.
    std::vector<uint32_t> changed;
    // Lists strands 100,000 to 100,099. Their points are not actually edited; the list only tells
    // extentAfterChange which strands to treat as changed.
    for (uint32_t i = 0; i < 100; ++i)
        changed.push_back(100000 + i);
    for (auto _ : state) {
        StrandSet next(previous);
        // Without this the copy might answer from an extent it already has instead of working from
        // the previous set and the list.
        next.invalidateCaches();
        benchmark::DoNotOptimize(next.extentAfterChange(previous, changed));
    }
    setThreadCount(0);
}

BENCHMARK(BM_CopyAndWriteAllPoints)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyAndWriteAllPoints)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Subset)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenGather)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
// Crosses both thread settings with the three modes, six cases in all.
BENCHMARK(BM_ResetUniform)->ArgsProduct({{1, 0}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtentCold)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TbbReduceBounds)->Apply(threadArgs)->Unit(benchmark::kMillisecond);
// Reported in microseconds, since this case concerns 100 strands and not the whole set.
BENCHMARK(BM_ExtentAfterChange100)->Apply(threadArgs)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran
