/*
 * Checks that buildOnce runs a build a single time however many threads ask, and that each asker
 * returns only when the result is complete. LazyTable is the shared object whose build contains a
 * parallel loop of its own. The tests ask from plain threads, parallel loops and jobs with limited
 * threads, then look at which threads worked on a build and at what an exception leaves behind.
 */
#include "strands/buildOnce.h"

#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velloran {
namespace {

// Restores the thread count in a destructor because a failed ASSERT leaves the test early.
struct ThreadCountReset {
    ~ThreadCountReset() { setThreadCount(0); }
};

// A table filled by a parallel loop of its own, built once.
struct LazyTable {
    BuildOnceFlag once;
    // Starts as zeros while a built element i holds i + 1, so any element not yet filled is
    // recognisable.
    std::vector<int> values = std::vector<int>(512, 0);
    std::atomic<int> builds{0};

    const std::vector<int>& get() {
        // Every caller goes through the flag before touching the values; that is what makes the
        // returned reference fit to read without a lock.
        buildOnce(once, [this] {
            builds.fetch_add(1);
            parallelFor(
                0, values.size(), [&](std::size_t i) { values[i] = static_cast<int>(i) + 1; }, 8);
        });
        return values;
    }
};

bool whole(const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != static_cast<int>(i) + 1)
            return false;
    return true;
}

TEST(ConcurrentBuildOnce, AskersFromLoopsJobsAndOtherThreadsShareOneBuild) {
    ThreadCountReset reset;
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{0}}) {
        SCOPED_TRACE(count);
        setThreadCount(count);
        // Each round needs a new table, since a flag that is done would skip the build and leave
        // nothing to race for.
        for (int round = 0; round < 20; ++round) {
            LazyTable table;
            std::atomic<int> incomplete{0};
            const auto ask = [&] {
                if (!whole(table.get()))
                    incomplete.fetch_add(1);
            };
            struct Job {
                const decltype(ask)* asker;
            } job{&ask};
            // Captures nothing and reaches the asker through ctx, because the job is handed over
            // as a function with a context pointer.
            const auto inAJob = [](void* ctx) {
                const Job& j = *static_cast<const Job*>(ctx);
                parallelFor(0, 16, [&](std::size_t) { (*j.asker)(); });
            };
            std::vector<std::thread> threads;
            threads.emplace_back(ask);
            threads.emplace_back([&] { runWithThreads(1, inAJob, &job); });
            threads.emplace_back([&] { runWithThreads(2, inAJob, &job); });
            threads.emplace_back([&] { parallelFor(0, 16, [&](std::size_t) { ask(); }); });
            parallelFor(0, 64, [&](std::size_t) { ask(); });
            for (std::thread& thread : threads)
                thread.join();
            // Checked after all threads have joined: one build in total, and no asker that saw a
            // partly filled table.
            ASSERT_EQ(table.builds.load(), 1) << round;
            ASSERT_EQ(incomplete.load(), 0) << round;
            EXPECT_TRUE(table.once.done());
        }
    }
}

// The builder's arena here is a job's of one thread, whose only other slot is free to enter: a
// thread asking from elsewhere while the build runs must wait apart, not take steps of the build
// (once in, the builder would wait for it to leave, and it for a slot whenever the arena's other
// threads wait on the builder's chunk).
TEST(ConcurrentBuildOnce, AThreadOfAnotherArenaTakesNoStepOfTheBuild) {
    ThreadCountReset reset;
    setThreadCount(0);
    if (threadCount() < 2)
        GTEST_SKIP() << "a job of one thread needs a pool of two";
    for (int round = 0; round < 5; ++round) {
        BuildOnceFlag once;
        std::atomic<bool> begun{false}, asking{false};
        std::mutex mutex;
        std::set<std::thread::id> stepThreads;
        struct Build {
            BuildOnceFlag* once;
            std::atomic<bool>*begun, *asking;
            std::mutex* mutex;
            std::set<std::thread::id>* stepThreads;
        } build{&once, &begun, &asking, &mutex, &stepThreads};
        std::thread::id builder;
        std::thread::id other;
        // The two threads meet in a fixed order: the build sets begun, the outside thread answers
        // with asking, and only then does the build start its parallel loop.
        std::thread job([&] {
            builder = std::this_thread::get_id();
            runWithThreads(
                1,
                [](void* ctx) {
                    const Build& b = *static_cast<const Build*>(ctx);
                    buildOnce(*b.once, [&] {
                        *b.begun = true;
                        // Holds the build open until the other thread is about to ask. The flag is
                        // set just before that call, so the sleeping steps below give it time to
                        // arrive.
                        while (!b.asking->load())
                            std::this_thread::yield();
                        // Steps long enough for a thread that could join to join.
                        parallelFor(0, 64, [&](std::size_t) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            // The steps may run on several threads, and std::set does not allow
                            // concurrent inserts.
                            const std::lock_guard lock(*b.mutex);
                            b.stepThreads->insert(std::this_thread::get_id());
                        });
                    });
                },
                &build);
        });
        std::thread outside([&] {
            other = std::this_thread::get_id();
            while (!begun.load())
                std::this_thread::yield();
            asking = true;
            // This builder must never run: the thread has to wait for the build in progress and
            // return once it is done.
            buildOnce(once, [] { ADD_FAILURE() << "built twice"; });
            EXPECT_TRUE(once.done());
        });
        // Both joins come before the ids are read, so the writes made by the two threads are
        // visible here.
        job.join();
        outside.join();
        EXPECT_EQ(stepThreads, std::set<std::thread::id>{builder}) << round;
    }
}

TEST(BuildOnce, AFailedBuildLeavesTheFlagForTheNextAsker) {
    BuildOnceFlag once;
    int builds = 0;
    // The exception must reach the caller and not be swallowed by the flag.
    EXPECT_THROW(buildOnce(once,
                           [&] {
                               ++builds;
                               throw std::runtime_error("no memory for the tree");
                           }),
                 std::runtime_error);
    EXPECT_FALSE(once.done());
    buildOnce(once, [&] { ++builds; });
    EXPECT_TRUE(once.done());
    // The flag is done by now, so this builder is skipped: the failed try and the successful one
    // make 2.
    buildOnce(once, [&] { ++builds; });
    EXPECT_EQ(builds, 2);
}

} // namespace
} // namespace velloran
