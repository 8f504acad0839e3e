#pragma once

#include <cstddef>

namespace velloran {

namespace detail {

using ChunkFunction = void (*)(const void* ctx, std::size_t begin, std::size_t end);

// Calls fn(ctx, b, e) for disjoint chunks [b, e) covering [begin, end), possibly on several
// threads. A loop started inside a chunk or a runWithThreads job stays in that arena; one started
// elsewhere runs in an arena of the starting thread's own: TBB's implicit one, or under a
// configured count one of that many threads with a slot kept for the thread, there isolated so
// that its caller takes no other loop's chunks while it waits. grain must be >= 1.
// The first exception of any chunk cancels the rest and is rethrown unchanged.
void parallelRange(std::size_t begin, std::size_t end, std::size_t grain, ChunkFunction fn,
                   const void* ctx);

// Names the arena the calling thread runs in as the loops see it: the same for every thread
// running chunks of one loop (nested loops included) or one job, another for every other caller.
const void* arenaHere();

} // namespace detail

// Calls body(i) for every i in [begin, end). Ranges not larger than the grain (0 counts as 1)
// run inline in ascending order without touching the pool; larger ones go through
// detail::parallelRange, each chunk in ascending order.
template <class Body>
void parallelFor(std::size_t begin, std::size_t end, const Body& body, std::size_t grain = 1) {
    if (begin >= end)
        return;
    const std::size_t g = grain == 0 ? 1 : grain;
    if (end - begin > g) {
        detail::parallelRange(
            begin, end, g,
            [](const void* ctx, std::size_t b, std::size_t e) {
                const Body& f = *static_cast<const Body*>(ctx);
                for (std::size_t i = b; i < e; ++i)
                    f(i);
            },
            &body);
        return;
    }
    for (std::size_t i = begin; i < end; ++i)
        body(i);
}

// Runs fn(ctx) on the calling thread, inside an arena of `threads` threads when that is below
// threadCount(), so that its loops use at most that many; 0 means no limit.
void runWithThreads(std::size_t threads, void (*fn)(void*), void* ctx);

// Sets the process-wide thread count (0 = default pool): the pool keeps count - 1 workers, and a
// loop runs on at most count threads, its starter's among them. Threads outside the pool that
// start loops at once each bring their own. VELLORAN_THREADS is never read after.
void setThreadCount(std::size_t n);

// The configured thread count, or hardwareThreadCount() when none is configured.
std::size_t threadCount();

// The CPUs the process may run on (its affinity mask), as TBB's pool counts them; at least 1.
std::size_t hardwareThreadCount();

// VELLORAN_THREADS as a whole decimal number, 0 when absent or not wholly a number.
std::size_t threadCountFromEnvironment();

} // namespace velloran
