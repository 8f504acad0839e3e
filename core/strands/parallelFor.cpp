#include "strands/parallelFor.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velloran {

namespace detail {

struct ThreadSettings {
    std::mutex mutex;
    std::once_flag environmentOnce;
    std::size_t configuredCount = 0; // 0: the pool's default arena
    // Holds the pool at configuredCount threads: its workers fill the count less one.
    std::unique_ptr<tbb::global_control> workerLimit;
    // Counts the changes of configuredCount, so that each thread remakes its own arena.
    std::uint64_t generation = 0;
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
    ++settings.generation;
    settings.workerLimit.reset();
    if (n != 0)
        settings.workerLimit =
            std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, n);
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

// The arena this thread runs a loop's chunk or a job in, named by the loop's starter; null
// outside them, where a loop starts in the thread's own arena. A loop started inside stays where
// it is: entering another arena would lift a runWithThreads job's limit, and entering it from
// one of a loop's chunks would end the chunk's isolation.
thread_local const void* currentArena = nullptr;

struct InArena {
    explicit InArena(const void* arena) : outer(currentArena) { currentArena = arena; }
    ~InArena() { currentArena = outer; }
    InArena(const InArena&) = delete;
    InArena& operator=(const InArena&) = delete;
    const void* outer;
};

// Names the arena a thread outside every loop and job is in: TBB gives each such thread an
// implicit arena of its own.
const void* ownImplicitArena() {
    static thread_local const char self = 0;
    return &self;
}

// The arena in which a thread outside every loop and job runs its loops under a configured count:
// of that many threads, the thread's own reserved slot among them, so that a loop never waits for
// a slot that other threads hold. Remade when the count changes.
struct OwnArena {
    std::unique_ptr<tbb::task_arena> arena;
    std::uint64_t generation = 0;
};

tbb::task_arena& ownArena(std::size_t count, std::uint64_t generation) {
    static thread_local OwnArena own;
    if (!own.arena || own.generation != generation) {
        own.arena = std::make_unique<tbb::task_arena>(static_cast<int>(count), 1);
        own.generation = generation;
    }
    return *own.arena;
}

void initThreadsFromEnvironment(ThreadSettings& settings) {
    std::call_once(settings.environmentOnce, [&settings] {
        if (const std::size_t n = threadCountFromEnvironment(); n != 0)
            applyThreadCount(settings, n);
    });
}

} // namespace

const void* arenaHere() { return currentArena ? currentArena : ownImplicitArena(); }

void parallelRange(std::size_t begin, std::size_t end, std::size_t grain, ChunkFunction fn,
                   const void* ctx) {
    if (begin >= end)
        return;
    // A zero grain would let TBB split single indices forever.
    if (grain == 0)
        grain = 1;
    ThreadSettings& settings = threadSettings();
    initThreadsFromEnvironment(settings);
    std::size_t count = 0;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(settings.mutex);
        count = settings.configuredCount;
        generation = settings.generation;
    }
    tbb::task_arena* own =
        currentArena == nullptr && count != 0 ? &ownArena(count, generation) : nullptr;
    const void* arena = own ? own : arenaHere();
    const auto loop = [&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(begin, end, grain),
            [&](const tbb::blocked_range<std::size_t>& r) {
                markChunkStart(ctx);
                {
                    const InArena inside(arena);
                    fn(ctx, r.begin(), r.end());
                }
                markChunkEnd(ctx);
            },
            tbb::auto_partitioner());
    };
    markFork(ctx);
    // Entering an arena ends the caller's isolation too, so the loop brings its own.
    if (own)
        own->execute([&] {
            const InArena inside(own);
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
        const detail::InArena inside(borrowed.arena.get());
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
