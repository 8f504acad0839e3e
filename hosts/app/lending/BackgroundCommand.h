#pragma once

#include "app/lending/ThreadHandover.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace velloran::app {

// A long command's work on a worker thread, so that the window keeps drawing and answering
// Cancel while it runs: its progress and its end reach the context's thread through queued
// calls, never by processing events inside the work. One at a time. The destructor stops the
// work and waits for it.
class BackgroundCommand {
public:
    // Called by the work with (done, total); answers whether to go on.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;
    using Work = std::function<void(const Progress& progress)>;
    using Shown = std::function<void(std::size_t done, std::size_t total)>;

    explicit BackgroundCommand(QObject* context);
    ~BackgroundCommand();
    BackgroundCommand(const BackgroundCommand&) = delete;
    BackgroundCommand& operator=(const BackgroundCommand&) = delete;

    // Runs the work on a worker. Its reports reach `shown` on the context's thread at most once
    // a screen refresh (the first and the last always); `done` runs there once the work
    // returned, after every report. False while another runs.
    bool start(Work work, Shown shown, std::function<void()> done);
    // From now on the work's progress answers false.
    void stop() { stopped_ = true; }
    // Set by stop, for work that polls rather than reports; valid while the command lives.
    const std::atomic<bool>* stopFlag() const { return &stopped_; }
    bool running() const { return worker_.joinable(); }

private:
    ThreadHandover handover_;
    std::thread worker_;
    std::atomic<bool> stopped_{false};
};

} // namespace velloran::app
