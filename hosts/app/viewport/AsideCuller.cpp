/*
 * Passes cull jobs to one worker thread through a single waiting slot. start fills the slot and
 * creates the thread at first use; run takes the job out, executes it and settles its promise. The
 * future of a job dropped from the slot fails with a broken promise. The mutex guards the slot and
 * the flags.
 */
#include "app/viewport/AsideCuller.h"

#include <exception>

namespace velloran::app {

AsideCuller::~AsideCuller() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // run returns only when it finds the slot empty, so a job left here would still be
        // executed before the join.
        waiting_.reset();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::future<CulledList> AsideCuller::start(Job job) {
    std::promise<CulledList> promise;
    std::future<CulledList> list = promise.get_future();
    std::optional<std::pair<Job, std::promise<CulledList>>> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped = std::exchange(waiting_, std::pair(std::move(job), std::move(promise)));
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
    return list;
}

void AsideCuller::dropWaiting() {
    // Declared before the lock guard and so destroyed after it: the dropped job frees what it
    // holds with the mutex released.
    std::optional<std::pair<Job, std::promise<CulledList>>> dropped;
    const std::lock_guard lock(mutex_);
    dropped = std::exchange(waiting_, std::nullopt);
}

int AsideCuller::alive() const {
    const std::lock_guard lock(mutex_);
    return (running_ ? 1 : 0) + (waiting_ ? 1 : 0);
}

void AsideCuller::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a job placed before the thread got here is
        // not missed.
        changed_.wait(lock, [this] { return stopping_ || waiting_; });
        if (!waiting_)
            return;
        auto [job, promise] = std::move(*waiting_);
        waiting_.reset();
        running_ = true;
        // The job runs unlocked, so start, dropWaiting and alive need not wait for a cull to
        // finish.
        lock.unlock();
        std::optional<CulledList> list;
        std::exception_ptr error;
        try {
            list = job();
        } catch (...) {
            error = std::current_exception();
        }
        // What the job holds goes, and the cull stops counting as alive, before its list is
        // handed on: a caller that got the list sees the culler idle.
        job = nullptr;
        lock.lock();
        running_ = false;
        lock.unlock();
        if (error)
            promise.set_exception(error);
        else
            promise.set_value(std::move(*list));
        lock.lock();
    }
}

} // namespace velloran::app
