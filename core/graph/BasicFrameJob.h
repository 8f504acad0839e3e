#pragma once

#include "strands/parallelFor.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace velloran {

// One background evaluation of a session frame at a time: session.evaluateFrame(request) on a
// thread of its own, with a status, the elapsed time and the run's error. Driven by one owner
// thread; the result, error and time are written by the run before it stores status 2
// (release) and read by the owner after the join in finish.
template <class Session, class Request, class Result>
class BasicFrameJob {
public:
    using Callback = std::function<void(Session&)>;
    static constexpr int32_t idle = 0;
    static constexpr int32_t running = 1;
    static constexpr int32_t finished = 2;

    // Handed to runWithThreads for every run (0: no limit of its own).
    uint64_t threadCount = 0;

    // The session is not owned and must outlive the job.
    explicit BasicFrameJob(Session& session) : session_(session) {}
    BasicFrameJob(const BasicFrameJob&) = delete;
    BasicFrameJob& operator=(const BasicFrameJob&) = delete;

    // Waits for the last run and ignores its error.
    ~BasicFrameJob() {
        try {
            finish();
        } catch (...) {
        }
    }

    // Waits for a previous run and drops its result or error, then starts a run of copies of
    // the request and the callback (called with the session first, when set) and returns at
    // once. Throws std::system_error, the status back at idle, when no thread can be made.
    void start(const Request& request, Callback callback = {}) {
        if (status() != idle) {
            try {
                finish();
            } catch (...) {
            }
        }
        result_.reset();
        error_ = nullptr;
        status_.store(running, std::memory_order_release);
        try {
            thread_ = std::thread(&BasicFrameJob::run, this, request, std::move(callback));
        } catch (...) {
            status_.store(idle, std::memory_order_release);
            throw;
        }
    }

    // The last run's result, or throws its error; empty when idle. Waits for the run, then
    // leaves the job idle.
    std::optional<Result> finish() {
        if (status() == idle)
            return std::nullopt;
        if (thread_.joinable())
            thread_.join();
        status_.store(idle, std::memory_order_release);
        ++finishedRuns_;
        if (error_) {
            result_.reset();
            std::rethrow_exception(std::exchange(error_, nullptr));
        }
        return std::exchange(result_, std::nullopt);
    }

    // idle, running or finished.
    int32_t status() const { return status_.load(std::memory_order_acquire); }
    // Milliseconds of the last run; read after finish.
    double elapsedMs() const { return elapsedMs_; }
    uint64_t finishedRuns() const { return finishedRuns_; }

private:
    struct RunArguments {
        BasicFrameJob* job;
        const Request* request;
        const Callback* callback;
    };

    void run(Request request, Callback callback) {
        const auto begin = std::chrono::steady_clock::now();
        RunArguments arguments{this, &request, &callback};
        try {
            runWithThreads(
                static_cast<std::size_t>(threadCount),
                [](void* ctx) {
                    const auto& a = *static_cast<RunArguments*>(ctx);
                    try {
                        if (*a.callback)
                            (*a.callback)(a.job->session_);
                        a.job->result_.emplace(a.job->session_.evaluateFrame(*a.request));
                    } catch (...) {
                        a.job->error_ = std::current_exception();
                    }
                },
                &arguments);
        } catch (...) {
            error_ = std::current_exception();
        }
        if (error_)
            result_.reset();
        const auto elapsed = std::chrono::steady_clock::now() - begin;
        elapsedMs_ = static_cast<double>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
                     1e6;
        status_.store(finished, std::memory_order_release);
    }

    Session& session_;
    std::thread thread_;
    std::atomic<int32_t> status_{idle};
    std::optional<Result> result_;
    std::exception_ptr error_;
    double elapsedMs_ = 0.0;
    uint64_t finishedRuns_ = 0;
};

} // namespace velloran
