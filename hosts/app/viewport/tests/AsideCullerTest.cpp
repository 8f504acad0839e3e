/*
 * Checks when the culler lets go of the strands its jobs capture, and that a job's exception
 * arrives through its future. A gate holds the first cull open while later ones are started and
 * dropped, and weak pointers show which captures are still alive.
 */
#include "app/viewport/AsideCuller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace velloran::app {
namespace {

// Held shut until opened: a cull that runs until the test lets it end.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool entered = false;

    void enterAndWait() {
        std::unique_lock lock(mutex);
        entered = true;
        // One condition variable serves both directions: this wakes waitUntilEntered, and release
        // wakes the wait below. Each wait tests its own flag, so a wake meant for the other does
        // no harm.
        opened.notify_all();
        opened.wait(lock, [this] { return open; });
    }
    void waitUntilEntered() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return entered; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// A cull pinning `strands` (as one pins its strand set) whose list is `marker` points long.
AsideCuller::Job cullOf(std::shared_ptr<const int> strands, uint32_t marker, Gate* gate = nullptr) {
    // The lambda's copy of the pointer is the pin: the strands live at least as long as the job
    // does.
    return [strands, marker, gate] {
        if (gate)
            gate->enterAndWait();
        return CulledList{std::vector<uint32_t>(marker, uint32_t(*strands)), {}};
    };
}

TEST(AsideCuller, OnlyTheRunningCullAndTheNextOnePinTheirStrands) {
    AsideCuller culler;
    Gate gate;
    auto first = std::make_shared<const int>(1);
    std::future<CulledList> running = culler.start(cullOf(first, 1, &gate));
    // Until the first cull has begun it is still a waiting one, which dropWaiting in the loop
    // could retire.
    gate.waitUntilEntered();

    // Frames that change their lists while the first cull runs: each retires the one before.
    std::vector<std::weak_ptr<const int>> retired;
    std::future<CulledList> last;
    for (int frame = 2; frame < 6; ++frame) {
        culler.dropWaiting();
        auto strands = std::make_shared<const int>(frame);
        retired.emplace_back(strands);
        // Moving the pointer in leaves the test without a strong reference, so an expired weak
        // pointer means the culler destroyed the job.
        last = culler.start(cullOf(std::move(strands), 2));
        EXPECT_LE(culler.alive(), 2) << frame;
    }
    std::weak_ptr<const int> firstPin = first;
    first.reset();
    EXPECT_FALSE(firstPin.expired()) << "the running cull keeps its strands until it ends";
    for (std::size_t k = 0; k + 1 < retired.size(); ++k)
        EXPECT_TRUE(retired[k].expired()) << "a retired cull that never began is kept, " << k;
    EXPECT_FALSE(retired.back().expired());

    gate.release();
    EXPECT_EQ(running.get().indices, std::vector<uint32_t>{1});
    // The last frame is 5 and its marker 2, hence two entries of 5.
    EXPECT_EQ(last.get().indices, (std::vector<uint32_t>{5, 5}));
    EXPECT_TRUE(firstPin.expired());
    EXPECT_TRUE(retired.back().expired()) << "an ended cull keeps its strands";
    EXPECT_EQ(culler.alive(), 0);
}

TEST(AsideCuller, AFailingCullHandsItsErrorToItsList) {
    AsideCuller culler;
    std::future<CulledList> failed =
        culler.start([]() -> CulledList { throw std::runtime_error("no memory for the list"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_EQ(culler.start(cullOf(std::make_shared<const int>(7), 3)).get().indices,
              (std::vector<uint32_t>{7, 7, 7}));
}

} // namespace
} // namespace velloran::app
