/*
 * Runs BasicFrameJob against a fake session whose event log shows the order in which evaluations
 * began and ended. A test starts a request, optionally waits on the status, collects the result or
 * the error through finish, and then compares the log. Sleeps in the request keep a run busy long
 * enough for a second start or the destructor to meet it.
 */
#include "graph/BasicFrameJob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

struct FakeRequest {
    int frame = 0;
    int sleepMs = 0;
    bool fail = false;
};

// Logs the begin and end of every evaluation, so overlapping runs show.
struct FakeSession {
    // The end is logged before the throw, so a failing run leaves a complete begin and end pair
    // too.
    std::string evaluateFrame(const FakeRequest& request) {
        log("begin " + std::to_string(request.frame));
        std::this_thread::sleep_for(std::chrono::milliseconds(request.sleepMs));
        log("end " + std::to_string(request.frame));
        if (request.fail)
            throw std::runtime_error("frame " + std::to_string(request.frame) + " failed");
        return "frame " + std::to_string(request.frame);
    }
    void log(const std::string& text) {
        std::lock_guard lock(mutex);
        events.push_back(text);
    }
    // Guards the events, which are written during a run and read by the test; the tests hold it
    // while comparing.
    std::mutex mutex;
    std::vector<std::string> events;
};

using FrameJob = BasicFrameJob<FakeSession, FakeRequest, std::string>;

// Spins until the run is over without collecting its result, so a later finish still has the value
// or error to hand out.
int32_t waitWhileRunning(const FrameJob& job) {
    while (job.status() == FrameJob::running)
        std::this_thread::yield();
    return job.status();
}

TEST(ConcurrentFrameJob, AFailingRunKeepsItsErrorAndTheNextRunWorks) {
    FakeSession session;
    FrameJob job(session);
    EXPECT_EQ(job.finish(), std::nullopt); // idle
    job.start({1, 0, true});
    EXPECT_EQ(waitWhileRunning(job), FrameJob::finished);
    // The run's exception surfaces here, once: afterwards the job is idle and finish returns
    // nothing.
    try {
        job.finish();
        ADD_FAILURE() << "finish did not rethrow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "frame 1 failed");
    }
    EXPECT_EQ(job.status(), FrameJob::idle);
    EXPECT_EQ(job.finish(), std::nullopt);
    // The callback receives the session ahead of the evaluation, which is why "callback" precedes
    // "begin 2" in the log.
    job.start({2, 0, false}, [](FakeSession& s) { s.log("callback"); });
    EXPECT_EQ(job.finish(), std::optional<std::string>("frame 2"));
    // The failed run counts as finished as well.
    EXPECT_EQ(job.finishedRuns(), 2u);
    EXPECT_GE(job.elapsedMs(), 0.0);
    std::lock_guard lock(session.mutex);
    EXPECT_EQ(session.events,
              (std::vector<std::string>{"begin 1", "end 1", "callback", "begin 2", "end 2"}));
}

TEST(ConcurrentFrameJob, StartDuringARunWaitsForItAndDropsItsResult) {
    FakeSession session;
    FrameJob job(session);
    // The 40 ms keep the first run going when the second start arrives; "end 1" before "begin 2"
    // proves that they did not overlap.
    job.start({1, 40, false});
    job.start({2, 0, false});
    EXPECT_EQ(job.finish(), std::optional<std::string>("frame 2"));
    std::lock_guard lock(session.mutex);
    EXPECT_EQ(session.events, (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2"}));
}

TEST(ConcurrentFrameJob, DestroyingWaitsForTheRunAndSwallowsItsError) {
    FakeSession session;
    {
        // The inner block destroys the job before the log is read. An error escaping from the
        // destructor would end the test program.
        FrameJob job(session);
        job.start({3, 30, true});
    }
    std::lock_guard lock(session.mutex);
    EXPECT_EQ(session.events, (std::vector<std::string>{"begin 3", "end 3"}));
}

} // namespace
} // namespace velloran
