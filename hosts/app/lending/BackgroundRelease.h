#pragma once

#include <memory>
#include <thread>

namespace velloran::app {

// Frees what the window no longer holds on a thread of its own, one release after another: at
// 1M strands the last reference to a replaced graph freed about 2.5 GB, 60-80 ms of the
// user-interface thread at a commit's landing. User-interface thread only.
class BackgroundRelease {
public:
    BackgroundRelease() = default;
    // Waits for the releases handed over.
    ~BackgroundRelease();
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;

    // Takes the object, destroyed after the ones handed before it; null is ignored. Without a
    // thread to be had it is destroyed now.
    template <class T>
    void release(std::unique_ptr<T> object) {
        if (object)
            releaseShared(std::shared_ptr<void>(std::move(object)));
    }

    // Waits until everything handed over is destroyed.
    void wait();

private:
    void releaseShared(std::shared_ptr<void> object);

    std::thread thread_;
};

} // namespace velloran::app
