/*
 * Hands numbered probes to a BackgroundRelease and checks, from what their destructors book, that
 * they go in order, off the caller's thread, and before wait() or the releaser's destructor
 * returns. The probes write into a shared Destructions under its mutex, so it is declared before
 * the releaser and outlives it.
 */
#include "app/lending/BackgroundRelease.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

// Books, at its destruction, its number and the thread it was destroyed on.
struct Destructions {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

struct Probe {
    Probe(Destructions& into, int number) : into(into), number(number) {}
    ~Probe() {
        std::lock_guard lock(into.mutex);
        into.order.push_back(number);
        into.threads.push_back(std::this_thread::get_id());
    }
    Destructions& into;
    int number;
};

TEST(ConcurrentBackgroundRelease, ObjectsGoInTheOrderHandedOverOffTheCallersThread) {
    Destructions destructions;
    BackgroundRelease release;
    for (int i = 0; i < 5; ++i)
        release.release(std::make_unique<Probe>(destructions, i));
    // An empty pointer is accepted among the others and books nothing: the order below still holds
    // five numbers.
    release.release(std::unique_ptr<Probe>());
    release.wait();
    std::lock_guard lock(destructions.mutex);
    EXPECT_EQ(destructions.order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const std::thread::id thread : destructions.threads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(ConcurrentBackgroundRelease, ItsEndWaitsForEveryRelease) {
    Destructions destructions;
    {
        BackgroundRelease release;
        for (int i = 0; i < 3; ++i)
            release.release(std::make_unique<Probe>(destructions, i));
    }
    // No wait() was called, so the three bookings rest on the releaser's destructor alone.
    std::lock_guard lock(destructions.mutex);
    EXPECT_EQ(destructions.order, (std::vector<int>{0, 1, 2}));
}

} // namespace
} // namespace velloran::app
