#include "strands/parallelFor.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <tbb/collaborative_call_once.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velloran {
namespace {

// Restores the default pool after a test that configured a thread count.
struct ThreadCountGuard {
    ~ThreadCountGuard() { setThreadCount(0); }
};

class ParallelForThreads : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { setThreadCount(GetParam()); }
    void TearDown() override { setThreadCount(0); }
};

TEST_P(ParallelForThreads, VisitsEveryIndexExactlyOnce) {
    const struct {
        std::size_t begin, end, grain;
    } cases[] = {{3, 3, 1},
                 {5, 3, 1},
                 {0, 5, 5},
                 {0, 6, 5},
                 {0, 1000, 0},
                 {7, 1000000, 1},
                 {0, 1000000, 1000000},
                 {0, 1000000, 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.begin << ".." << c.end << " grain " << c.grain);
        const std::size_t size = c.end > c.begin ? c.end : 0;
        std::vector<std::atomic<int>> hits(size);
        parallelFor(
            c.begin, c.end, [&](std::size_t i) { hits[i].fetch_add(1); }, c.grain);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(hits[i].load(), i >= c.begin ? 1 : 0) << i;
    }
}

TEST_P(ParallelForThreads, ChunksCoverTheRangeWithoutSplittingBelowTheGrain) {
    for (const std::size_t grain : {1, 5, 37}) {
        std::mutex mutex;
        std::vector<std::pair<std::size_t, std::size_t>> chunks;
        const auto record = [&](std::size_t b, std::size_t e) {
            std::lock_guard lock(mutex);
            chunks.emplace_back(b, e);
        };
        detail::parallelRange(
            0, 1000, grain,
            [](const void* ctx, std::size_t b, std::size_t e) {
                (*static_cast<const decltype(record)*>(ctx))(b, e);
            },
            &record);
        std::sort(chunks.begin(), chunks.end());
        std::size_t next = 0;
        for (const auto& [b, e] : chunks) {
            EXPECT_EQ(b, next);
            EXPECT_GT(e, b);
            // A chunk is split only while larger than the grain, into halves.
            EXPECT_GE(2 * (e - b), grain < 2 ? 1 : grain);
            next = e;
        }
        EXPECT_EQ(next, 1000u);
    }
}

TEST_P(ParallelForThreads, RethrowsTheFirstExceptionUnchanged) {
    struct BodyError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    std::atomic<int> thrown{0};
    try {
        parallelFor(
            0, 100000,
            [&](std::size_t i) {
                if (i % 1000 == 999) {
                    thrown.fetch_add(1);
                    throw BodyError("index " + std::to_string(i));
                }
            },
            16);
        ADD_FAILURE() << "no exception";
    } catch (const BodyError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("index ", 0), 0u);
    }
    EXPECT_GE(thrown.load(), 1);
}

// A shared structure built once by whichever chunk needs it first (the scalp's tree) runs
// loops of its own; the thread building it must not pick up another chunk of the outer loop
// while it waits for them, since that chunk would wait for the build forever. Chunks busy with
// work of their own leave threads free to take steps of the build.
TEST(ParallelFor, ABuildOnceInsideALoopNeverRunsTheOuterLoopsChunksWhileItWaits) {
    ThreadCountGuard guard;
    const auto work = [](std::size_t steps, std::size_t seed) {
        double sum = 0.0;
        for (std::size_t k = 0; k < steps; ++k)
            sum += std::sqrt(double(k + seed));
        return sum;
    };
    static thread_local bool building = false;
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{2}, std::size_t{4}, std::size_t{7}}) {
        if (count >= hardwareThreadCount())
            continue;
        SCOPED_TRACE(count);
        setThreadCount(count);
        std::atomic<int> reentered{0};
        for (int round = 0; round < 10; ++round) {
            tbb::collaborative_once_flag once;
            std::vector<double> table(512), busy(1024);
            parallelFor(0, 1024, [&](std::size_t i) {
                if (building) {
                    reentered.fetch_add(1);
                    return;
                }
                if (i % 4 != 0) {
                    busy[i] = work(20000, i);
                    return;
                }
                tbb::collaborative_call_once(once, [&] {
                    building = true;
                    parallelFor(0, table.size(), [&](std::size_t j) {
                        table[j] = work(2000, j) + 1.0;
                        // A step taken by another thread outlasts the builder's own steps, so
                        // the builder waits for it.
                        if (!building)
                            std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    });
                    building = false;
                });
            });
            ASSERT_GT(table.back(), 0.0) << round;
        }
        EXPECT_EQ(reentered.load(), 0);
    }
}

// The same when the build starts on a thread outside the loop's arena (the window's thread
// asking for the tree an evaluation's loop needs too): entering the arena for the build's own
// loop must not hand that thread the evaluation's chunks.
TEST(ParallelFor, ABuildOnceFromOutsideTheArenaNeverRunsAnotherLoopsChunksWhileItWaits) {
    ThreadCountGuard guard;
    if (hardwareThreadCount() < 4)
        GTEST_SKIP() << "needs at least 4 hardware threads";
    setThreadCount(hardwareThreadCount() - 1);
    static thread_local bool building = false;
    std::atomic<int> reentered{0};
    for (int round = 0; round < 10; ++round) {
        tbb::collaborative_once_flag once;
        std::vector<double> table(256);
        std::atomic<bool> buildStarted{false};
        std::thread outside([&] {
            tbb::collaborative_call_once(once, [&] {
                building = true;
                buildStarted = true;
                parallelFor(0, table.size(), [&](std::size_t j) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    table[j] = double(j) + 1.0;
                });
                building = false;
            });
        });
        while (!buildStarted)
            std::this_thread::yield();
        parallelFor(0, 1024, [&](std::size_t) {
            if (building) {
                reentered.fetch_add(1);
                return;
            }
            tbb::collaborative_call_once(once, [] {});
        });
        outside.join();
        ASSERT_EQ(table.back(), double(table.size())) << round;
    }
    EXPECT_EQ(reentered.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, ParallelForThreads, ::testing::Values(1, 2, 0));

TEST(ParallelFor, SmallRangesRunInlineInAscendingOrder) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> order;
    bool onCaller = true;
    parallelFor(
        0, 5,
        [&](std::size_t i) {
            order.push_back(i);
            onCaller = onCaller && std::this_thread::get_id() == caller;
        },
        5);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(onCaller);
}

// The threads a loop of 64 chunks of half a millisecond each ran on, long enough for every
// thread that may join it to join.
std::size_t threadsOfASlowLoop() {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    parallelFor(
        0, 64,
        [&](std::size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        },
        1);
    return threads.size();
}

TEST(ParallelFor, ConfiguredCountsHoldEachCallersLoop) {
    ThreadCountGuard guard;
    if (hardwareThreadCount() < 3)
        GTEST_SKIP() << "needs at least 3 hardware threads";
    for (const std::size_t n : {1, 2}) {
        setThreadCount(n);
        EXPECT_EQ(threadCount(), n);
        // One caller's loop runs on at most n threads: the caller and the workers the count
        // leaves.
        EXPECT_LE(threadsOfASlowLoop(), n);
    }
    setThreadCount(hardwareThreadCount());
    EXPECT_EQ(threadCount(), hardwareThreadCount());
    setThreadCount(0);
    EXPECT_EQ(threadCount(), hardwareThreadCount());
}

// A caller in an arena not of the pool (as the default arena of a process held to two cores,
// no wider than the shared one) still runs the configured count, not the arena's width.
TEST(ParallelFor, ALoopFromANarrowArenaOutsideThePoolRunsTheConfiguredCount) {
    ThreadCountGuard guard;
    if (hardwareThreadCount() < 3)
        GTEST_SKIP() << "needs at least 3 hardware threads";
    for (const std::size_t n : {1, 2}) {
        SCOPED_TRACE(n);
        setThreadCount(n);
        tbb::task_arena narrow(static_cast<int>(n + 1));
        std::size_t threads = 0;
        narrow.execute([&] { threads = threadsOfASlowLoop(); });
        EXPECT_LE(threads, n);
    }
}

TEST(ParallelFor, RunWithThreadsLimitsOnlyBelowTheCurrentCount) {
    ThreadCountGuard guard;
    setThreadCount(0);
    struct Job {
        std::thread::id thread;
        int concurrency = 0;
    };
    const auto run = [](std::size_t threads) {
        Job job;
        runWithThreads(
            threads,
            [](void* ctx) {
                auto* j = static_cast<Job*>(ctx);
                j->thread = std::this_thread::get_id();
                j->concurrency = tbb::this_task_arena::max_concurrency();
            },
            &job);
        return job;
    };
    const int outside = tbb::this_task_arena::max_concurrency();
    for (const std::size_t threads : {std::size_t{0}, threadCount(), threadCount() + 5}) {
        const Job job = run(threads);
        EXPECT_EQ(job.thread, std::this_thread::get_id()) << threads;
        EXPECT_EQ(job.concurrency, outside) << threads;
    }
    if (threadCount() > 1) {
        const Job limited = run(1);
        EXPECT_EQ(limited.thread, std::this_thread::get_id());
        EXPECT_EQ(limited.concurrency, 1);
    }
    EXPECT_THROW(runWithThreads(
                     1, [](void*) { throw std::logic_error("job failed"); }, nullptr),
                 std::logic_error);
}

TEST(ParallelFor, LoopsOfARunWithThreadsJobStayWithinItsLimitUnderASharedPool) {
    ThreadCountGuard guard;
    if (hardwareThreadCount() < 4)
        GTEST_SKIP() << "needs at least 4 hardware threads";
    setThreadCount(hardwareThreadCount() - 1);
    // The widest arena any chunk of the job's loops, nested ones included, ran in.
    struct Job {
        std::atomic<int> widest{0};
        void note() {
            const int width = tbb::this_task_arena::max_concurrency();
            int seen = widest.load();
            while (width > seen && !widest.compare_exchange_weak(seen, width)) {
            }
        }
    };
    for (const std::size_t threads : {std::size_t{1}, std::size_t{2}}) {
        Job job;
        runWithThreads(
            threads,
            [](void* ctx) {
                auto& j = *static_cast<Job*>(ctx);
                parallelFor(0, 64, [&](std::size_t) {
                    j.note();
                    parallelFor(0, 8, [&](std::size_t) { j.note(); });
                });
            },
            &job);
        EXPECT_EQ(job.widest.load(), static_cast<int>(threads));
    }
}

TEST(ConcurrentParallelFor, ThreadsStartingLoopsAtOnceEachCoverTheirOwnRange) {
    ThreadCountGuard guard;
    constexpr std::size_t starters = 4, rounds = 6, outer = 24, inner = 200;
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{0}}) {
        SCOPED_TRACE(count);
        setThreadCount(count);
        // Plain counters: each index belongs to one chunk, and the join orders it for the reader.
        std::vector<std::vector<int>> hits(starters, std::vector<int>(outer * inner, 0));
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < starters; ++t)
            threads.emplace_back([&hits, t] {
                for (std::size_t round = 0; round < rounds; ++round)
                    parallelFor(0, outer, [&](std::size_t o) {
                        parallelFor(
                            0, inner, [&](std::size_t i) { ++hits[t][o * inner + i]; }, 16);
                    });
            });
        for (std::thread& thread : threads)
            thread.join();
        for (std::size_t t = 0; t < starters; ++t)
            EXPECT_EQ(std::count(hits[t].begin(), hits[t].end(), static_cast<int>(rounds)),
                      static_cast<std::ptrdiff_t>(outer * inner))
                << t;
    }
}

// Threads outside the pool each start a loop whose chunks wait until every one of those loops
// has begun: a loop that had to wait for a slot other threads hold would never begin, and the
// chunks holding the slots would wait for it for good.
TEST(ConcurrentParallelFor, ThreadsOutsideThePoolEachStartALoopWhileTheOthersWait) {
    ThreadCountGuard guard;
    constexpr std::size_t starters = 9;
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(count);
        setThreadCount(count);
        std::atomic<std::size_t> begun{0};
        std::vector<std::atomic<bool>> allSeen(starters);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < starters; ++t)
            threads.emplace_back([&, t] {
                std::atomic<bool> first{true};
                parallelFor(
                    0, 2,
                    [&](std::size_t) {
                        if (first.exchange(false))
                            begun.fetch_add(1);
                        const auto giveUp =
                            std::chrono::steady_clock::now() + std::chrono::seconds(20);
                        while (begun.load() < starters && std::chrono::steady_clock::now() < giveUp)
                            std::this_thread::yield();
                        if (begun.load() == starters)
                            allSeen[t] = true;
                    },
                    1);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (std::size_t t = 0; t < starters; ++t)
            EXPECT_TRUE(allSeen[t]) << "loop " << t << " waited while " << begun.load() << " began";
    }
}

TEST(ConcurrentParallelFor, RunWithThreadsJobsRunSideBySideWithinTheirLimit) {
    ThreadCountGuard guard;
    if (hardwareThreadCount() < 3)
        GTEST_SKIP() << "needs at least 3 hardware threads";
    setThreadCount(2);
    // Each job waits until the other has started: jobs queued behind one another in one arena
    // would never both start.
    std::atomic<int> started{0};
    struct Job {
        std::atomic<int>* started;
        bool sawTheOther = false;
        int width = 0;
    };
    const auto run = [](void* ctx) {
        auto& job = *static_cast<Job*>(ctx);
        job.started->fetch_add(1);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (job.started->load() < 2 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        job.sawTheOther = job.started->load() >= 2;
        job.width = tbb::this_task_arena::max_concurrency();
    };
    for (int round = 0; round < 3; ++round) {
        started = 0;
        Job a{&started}, b{&started};
        std::thread first([&] { runWithThreads(1, run, &a); });
        std::thread second([&] { runWithThreads(1, run, &b); });
        first.join();
        second.join();
        EXPECT_TRUE(a.sawTheOther && b.sawTheOther) << round;
        EXPECT_EQ(a.width, 1) << round;
        EXPECT_EQ(b.width, 1) << round;
    }
}

// Also run pinned to one CPU (see CMakeLists.txt), where TBB's pool has no worker and warns on
// the standard error stream about an arena that asks for one. The counts asked for are those of
// the window's runners (three quarters of the CPUs online, a job's limit under the default
// pool) and of VELLORAN_THREADS values below the CPUs online (the shared arena).
TEST(ThreadsUnderAffinity, CountsFollowTheAffinityMaskAndNoArenaAsksForMore) {
    ThreadCountGuard guard;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    const auto allowed = static_cast<std::size_t>(CPU_COUNT(&mask));
    EXPECT_EQ(hardwareThreadCount(), allowed);

    struct Job {
        std::atomic<std::size_t> visited{0};
        std::size_t widest = 0;
    };
    const auto runJob = [](std::size_t limit) {
        Job job;
        runWithThreads(
            limit,
            [](void* ctx) {
                auto& j = *static_cast<Job*>(ctx);
                parallelFor(
                    0, 1000, [&](std::size_t) { j.visited.fetch_add(1); }, 10);
                j.widest = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
            },
            &job);
        EXPECT_EQ(job.visited.load(), 1000u) << limit;
        return job.widest;
    };
    const std::size_t online = std::max(1u, std::thread::hardware_concurrency());
    for (const std::size_t n : {std::size_t{2}, online * 3 / 4, online - 1}) {
        SCOPED_TRACE(n);
        setThreadCount(0);
        EXPECT_LE(runJob(n), allowed);
        setThreadCount(n);
        EXPECT_LE(threadCount(), allowed);
        parallelFor(
            0, 1000, [](std::size_t) {}, 10);
    }
}

// Run in their own processes with VELLORAN_THREADS set (see CMakeLists.txt); skipped in a
// process started without it.
bool startedWithEnvironment() { return std::getenv("VELLORAN_THREADS") != nullptr; }

TEST(ThreadsFromEnvironment, OneThread) {
    if (!startedWithEnvironment())
        GTEST_SKIP() << "run through ctest, which sets VELLORAN_THREADS";
    if (hardwareThreadCount() < 2)
        GTEST_SKIP() << "one hardware thread is the default";
    EXPECT_EQ(threadCount(), 1u);
    // Every chunk on the caller: no worker joins a loop of one thread.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    parallelFor(
        0, 64,
        [&](std::size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (std::this_thread::get_id() != caller)
                elsewhere.fetch_add(1);
        },
        1);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(ThreadsFromEnvironment, DefaultPool) {
    if (!startedWithEnvironment())
        GTEST_SKIP() << "run through ctest, which sets VELLORAN_THREADS";
    EXPECT_EQ(threadCount(), hardwareThreadCount());
}

TEST(ThreadsFromEnvironment, ExplicitCountWins) {
    if (!startedWithEnvironment())
        GTEST_SKIP() << "run through ctest, which sets VELLORAN_THREADS";
    if (hardwareThreadCount() < 3)
        GTEST_SKIP() << "needs at least 3 hardware threads";
    setThreadCount(2);
    parallelFor(0, 100, [](std::size_t) {});
    EXPECT_EQ(threadCount(), 2u);
}

} // namespace
} // namespace velloran
