#include "app/lending/BackgroundRelease.h"

#include <utility>

namespace velloran::app {

BackgroundRelease::~BackgroundRelease() { wait(); }

void BackgroundRelease::wait() {
    if (thread_.joinable())
        thread_.join();
}

void BackgroundRelease::releaseShared(std::shared_ptr<void> object) {
    // Shared, so that a thread that cannot be made leaves the predecessor here to be joined; the
    // object moves in, so that the new thread holds its last reference (or, without a thread,
    // the lambda destroyed here).
    auto predecessor = std::make_shared<std::thread>(std::move(thread_));
    try {
        thread_ = std::thread([predecessor, object = std::move(object)]() mutable {
            if (predecessor->joinable())
                predecessor->join();
            object.reset();
        });
    } catch (...) {
        if (predecessor->joinable())
            predecessor->join();
    }
}

} // namespace velloran::app
