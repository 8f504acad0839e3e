#pragma once

#include "strands/parallelFor.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

namespace velloran {

// Runs jobs (anything with runChained()) in the background strictly in start order, each on a
// thread of its own that first joins the thread of the job started before it, so starting
// never blocks the caller. Each job's parallel loops run within `threadCount` threads (0: no
// limit of its own). Owned and driven by one thread; the object takes no lock.
template <class Job>
class BasicEvaluationThread {
public:
    // Handed to runWithThreads for every job; set before starting jobs.
    uint64_t threadCount = 0;

    BasicEvaluationThread() = default;
    BasicEvaluationThread(const BasicEvaluationThread&) = delete;
    BasicEvaluationThread& operator=(const BasicEvaluationThread&) = delete;

    // Waits for the last job started (and so for all of them).
    ~BasicEvaluationThread() {
        if (thread_.joinable())
            thread_.join();
    }

    // Queues the job behind the running ones and returns at once. Throws std::system_error
    // when no thread can be made, after the previous job ended; the current job is then kept.
    void start(std::shared_ptr<Job> job) {
        auto predecessor = std::make_shared<std::thread>(std::move(thread_));
        std::thread next;
        try {
            // The new thread gets its own reference to the job: ours may be dropped by the next
            // start while the job still runs.
            next = std::thread(&BasicEvaluationThread::threadMain, predecessor, job,
                               static_cast<std::size_t>(threadCount));
        } catch (...) {
            if (predecessor->joinable())
                predecessor->join();
            throw;
        }
        thread_ = std::move(next);
        job_ = std::move(job);
        ++jobsStarted_;
    }

    // Waits for the last job started and hands it out (null when none was started since the
    // last take); jobs superseded by a later start are never handed out.
    std::shared_ptr<Job> takeResult() {
        if (thread_.joinable())
            thread_.join();
        return std::exchange(job_, nullptr);
    }

    // The last job started and not yet taken, for polling its finished flag in place.
    const std::shared_ptr<Job>& currentJob() const { return job_; }
    uint64_t jobsStarted() const { return jobsStarted_; }

private:
    static void threadMain(std::shared_ptr<std::thread> predecessor, std::shared_ptr<Job> job,
                           std::size_t threads) {
        if (predecessor->joinable())
            predecessor->join();
        runWithThreads(
            threads, [](void* ctx) { static_cast<Job*>(ctx)->runChained(); }, job.get());
    }

    std::thread thread_;
    std::shared_ptr<Job> job_;
    uint64_t jobsStarted_ = 0;
};

} // namespace velloran
