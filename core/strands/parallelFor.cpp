#include "strands/parallelFor.h"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velloran {

namespace detail {

// Slots of the shared arena kept for threads outside it (the window's, the evaluations'): the
// workers fill the configured count less one.
constexpr std::size_t outsideSlots = 4;

struct ThreadSettings {
    std::mutex mutex;
    std::once_flag environmentOnce;
    std::size_t configuredCount = 0; // 0: the pool's default arena
    std::shared_ptr<tbb::task_arena> arena;
};

namespace {

// Never destroyed: loops may still run while static destructors do.
ThreadSettings& threadSettings() {
    static ThreadSettings* settings = new ThreadSettings;
    return *settings;
}

void applyThreadCount(ThreadSettings& settings, std::size_t n) {
    std::lock_guard lock(settings.mutex);
    if (n >= hardwareThreadCount())
        n = 0;
    settings.configuredCount = n;
    settings.arena.reset();
    // Slots for more threads from outside than the one the workers leave: a thread that builds
    // once from outside while every slot's thread waits for that build must still get in.
    if (n != 0)
        settings.arena = std::make_shared<tbb::task_arena>(static_cast<int>(n + outsideSlots - 1),
                                                           static_cast<unsigned>(outsideSlots));
}

// Debian's TBB is not built with ThreadSanitizer, so the fork and join of a loop (a chunk may run
// on a worker that took over the caller's arena delegate) are invisible to it. These mark them on
// two addresses of the loop's own context, so no edge links unrelated loops or sibling chunks.
void markFork(const void* ctx) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(ctx));
#else
    (void)ctx;
#endif
}
void markChunkStart(const void* ctx) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(ctx));
#else
    (void)ctx;
#endif
}
void markChunkEnd(const void* ctx) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<char*>(static_cast<const char*>(ctx)) + 1);
#else
    (void)ctx;
#endif
}
void markJoin(const void* ctx) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<char*>(static_cast<const char*>(ctx)) + 1);
#else
    (void)ctx;
#endif
}

// Above zero while this thread runs in one of the pool's arenas (the shared one, or a job's of
// runWithThreads), or in a chunk of a loop there: a loop started there stays. Widths cannot tell:
// the default arena of a process limited to a few cores is no wider than the shared one.
thread_local int poolArenaDepth = 0;

struct InPoolArena {
    InPoolArena() { ++poolArenaDepth; }
    ~InPoolArena() { --poolArenaDepth; }
    InPoolArena(const InPoolArena&) = delete;
    InPoolArena& operator=(const InPoolArena&) = delete;
};

void initThreadsFromEnvironment(ThreadSettings& settings) {
    std::call_once(settings.environmentOnce, [&settings] {
        if (const std::size_t n = threadCountFromEnvironment(); n != 0)
            applyThreadCount(settings, n);
    });
}

} // namespace

void parallelRange(std::size_t begin, std::size_t end, std::size_t grain, ChunkFunction fn,
                   const void* ctx) {
    if (begin >= end)
        return;
    // A zero grain would let TBB split single indices forever.
    if (grain == 0)
        grain = 1;
    ThreadSettings& settings = threadSettings();
    initThreadsFromEnvironment(settings);
    std::shared_ptr<tbb::task_arena> arena;
    {
        std::lock_guard lock(settings.mutex);
        arena = settings.arena;
    }
    // A loop started inside one of the pool's arenas stays there: entering the shared arena would
    // lift a runWithThreads job's limit, and entering it again from one of its own chunks would
    // end the chunk's isolation (a build-once whose waiting thread then starts another chunk that
    // waits for the build, forever).
    const bool inPool = poolArenaDepth > 0;
    if (inPool)
        arena.reset();
    const bool chunksInPool = inPool || arena != nullptr;
    const auto loop = [&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(begin, end, grain),
            [&](const tbb::blocked_range<std::size_t>& r) {
                markChunkStart(ctx);
                if (chunksInPool) {
                    const InPoolArena inside;
                    fn(ctx, r.begin(), r.end());
                } else {
                    fn(ctx, r.begin(), r.end());
                }
                markChunkEnd(ctx);
            },
            tbb::auto_partitioner());
    };
    markFork(ctx);
    // Entering an arena ends the caller's isolation too, so the loop brings its own.
    if (arena)
        arena->execute([&] {
            const InPoolArena inside;
            tbb::this_task_arena::isolate(loop);
        });
    else
        loop();
    markJoin(ctx);
}

} // namespace detail

namespace {

// Arenas of runWithThreads waiting for their next job: making and ending an arena costs about a
// millisecond, far more than a short job. A job takes one of its thread count for itself, so
// jobs running at once never share a limit; at most two per count wait.
struct ArenaShelf {
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::unique_ptr<tbb::task_arena>>> idle;
};

constexpr std::size_t idleArenasPerCount = 2;

// Never destroyed: a job may end while static destructors run.
ArenaShelf& arenaShelf() {
    static ArenaShelf* shelf = new ArenaShelf;
    return *shelf;
}

std::unique_ptr<tbb::task_arena> takeArena(std::size_t threads) {
    ArenaShelf& shelf = arenaShelf();
    {
        std::lock_guard lock(shelf.mutex);
        for (auto it = shelf.idle.begin(); it != shelf.idle.end(); ++it)
            if (it->first == threads) {
                std::unique_ptr<tbb::task_arena> arena = std::move(it->second);
                shelf.idle.erase(it);
                return arena;
            }
    }
    auto arena = std::make_unique<tbb::task_arena>(static_cast<int>(threads), 1);
    arena->initialize();
    return arena;
}

void shelveArena(std::size_t threads, std::unique_ptr<tbb::task_arena> arena) {
    ArenaShelf& shelf = arenaShelf();
    {
        std::lock_guard lock(shelf.mutex);
        const auto waiting =
            std::count_if(shelf.idle.begin(), shelf.idle.end(),
                          [&](const auto& entry) { return entry.first == threads; });
        if (static_cast<std::size_t>(waiting) < idleArenasPerCount) {
            shelf.idle.emplace_back(threads, std::move(arena));
            return;
        }
    }
    // Ended outside the lock.
    arena.reset();
}

} // namespace

void runWithThreads(std::size_t threads, void (*fn)(void*), void* ctx) {
    if (threads == 0 || threads >= threadCount()) {
        fn(ctx);
        return;
    }
    struct Borrowed {
        std::size_t threads;
        std::unique_ptr<tbb::task_arena> arena;
        ~Borrowed() { shelveArena(threads, std::move(arena)); }
    } borrowed{threads, takeArena(threads)};
    borrowed.arena->execute([&] {
        const detail::InPoolArena inside;
        fn(ctx);
    });
}

void setThreadCount(std::size_t n) {
    detail::ThreadSettings& settings = detail::threadSettings();
    std::call_once(settings.environmentOnce, [] {});
    detail::applyThreadCount(settings, n);
}

std::size_t threadCount() {
    detail::ThreadSettings& settings = detail::threadSettings();
    detail::initThreadsFromEnvironment(settings);
    std::size_t count;
    {
        std::lock_guard lock(settings.mutex);
        count = settings.configuredCount;
    }
    return count != 0 ? count : hardwareThreadCount();
}

std::size_t hardwareThreadCount() {
    // The CPUs of the affinity mask (taskset, a container's cpuset) that TBB's pool is sized
    // by, not every CPU online: an arena that asks for more workers than the pool has makes TBB
    // warn on the standard error stream.
    return static_cast<std::size_t>(std::max(1, tbb::info::default_concurrency()));
}

std::size_t threadCountFromEnvironment() {
    const char* text = std::getenv("VELLORAN_THREADS");
    if (text == nullptr || *text == '\0')
        return 0;
    char* stop = nullptr;
    const unsigned long value = std::strtoul(text, &stop, 10);
    if (*stop != '\0')
        return 0;
    return value;
}

} // namespace velloran
