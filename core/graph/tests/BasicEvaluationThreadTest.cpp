#include "graph/BasicEvaluationThread.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace velloran {
namespace {

// Records the order jobs ran in and where each ran.
struct RunLog {
    std::mutex mutex;
    std::vector<int> order;
};

struct FakeJob {
    FakeJob(int n, RunLog& l, int ms = 0) : number(n), log(l), sleepMs(ms) {}

    void runChained() {
        // Earlier jobs sleep longer, so a runner that does not chain runs them out of order.
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        // Threads that took part in a parallel loop of the job.
        std::mutex seenMutex;
        std::set<std::thread::id> seen;
        int widest = 0;
        parallelFor(0, 64, [&](std::size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard seenLock(seenMutex);
            seen.insert(std::this_thread::get_id());
            widest = std::max(widest, tbb::this_task_arena::max_concurrency());
        });
        loopThreads = seen.size();
        loopArenaWidth = widest;
        thread = std::this_thread::get_id();
        {
            std::lock_guard lock(log.mutex);
            order.push_back(number);
            log.order.push_back(number);
        }
        finished.store(true, std::memory_order_release);
    }

    int number;
    RunLog& log;
    int sleepMs;
    std::vector<int> order; // this job's own entry, for checks after the take
    std::size_t loopThreads = 0;
    int loopArenaWidth = 0; // the widest arena a chunk of the loop ran in
    std::thread::id thread;
    std::atomic<bool> finished{false};
};

TEST(ConcurrentEvaluationThread, JobsRunInStartOrderAndOnlyTheLastIsHandedOut) {
    RunLog log;
    BasicEvaluationThread<FakeJob> runner;
    auto first = std::make_shared<FakeJob>(1, log, 30);
    auto second = std::make_shared<FakeJob>(2, log, 15);
    auto third = std::make_shared<FakeJob>(3, log, 0);
    runner.start(first);
    runner.start(second);
    runner.start(third);
    EXPECT_EQ(runner.jobsStarted(), 3u);
    EXPECT_EQ(runner.currentJob(), third);
    // Dropping our references must not end the jobs: their threads hold them.
    first.reset();
    second.reset();
    const std::shared_ptr<FakeJob> taken = runner.takeResult();
    EXPECT_EQ(taken, third);
    ASSERT_TRUE(taken->finished.load(std::memory_order_acquire));
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(runner.takeResult(), nullptr);
    EXPECT_EQ(runner.currentJob(), nullptr);
}

TEST(ConcurrentEvaluationThread, TakeWithoutStartIsNull) {
    BasicEvaluationThread<FakeJob> runner;
    EXPECT_EQ(runner.takeResult(), nullptr);
    EXPECT_EQ(runner.jobsStarted(), 0u);
}

TEST(ConcurrentEvaluationThread, DestroyingWaitsForTheRunningJob) {
    RunLog log;
    auto job = std::make_shared<FakeJob>(7, log, 40);
    {
        BasicEvaluationThread<FakeJob> runner;
        runner.start(job);
    }
    EXPECT_TRUE(job->finished.load(std::memory_order_acquire));
    EXPECT_EQ(job->order, (std::vector<int>{7}));
}

TEST(ConcurrentEvaluationThread, ThreadCountLimitsTheJobsParallelLoops) {
    RunLog log;
    for (const uint64_t count : {uint64_t{0}, uint64_t{1}, uint64_t{2}}) {
        BasicEvaluationThread<FakeJob> runner;
        runner.threadCount = count;
        runner.start(std::make_shared<FakeJob>(1, log));
        const auto job = runner.takeResult();
        ASSERT_NE(job, nullptr);
        // Every job runs on a thread of its own, never on the caller's.
        EXPECT_NE(job->thread, std::this_thread::get_id()) << count;
        EXPECT_GE(job->loopThreads, 1u) << count;
        if (count > 0) {
            EXPECT_LE(job->loopThreads, count) << count;
        }
    }
}

TEST(ConcurrentEvaluationThread, ThreadCountHoldsUnderASharedPool) {
    if (hardwareThreadCount() < 4)
        GTEST_SKIP() << "needs at least 4 hardware threads";
    const std::size_t before = threadCount() == hardwareThreadCount() ? 0 : threadCount();
    setThreadCount(hardwareThreadCount() - 1);
    RunLog log;
    BasicEvaluationThread<FakeJob> runner;
    runner.threadCount = 2;
    runner.start(std::make_shared<FakeJob>(1, log));
    const auto job = runner.takeResult();
    setThreadCount(before);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->loopArenaWidth, 2);
    EXPECT_LE(job->loopThreads, 2u);
}

} // namespace
} // namespace velloran
