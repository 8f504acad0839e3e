// Hand-overs from a worker to the owner's thread: what the worker wrote is seen whole there, in
// the order handed over, and what still waits when the hand-over goes never runs.
#include "app/lending/ThreadHandover.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

TEST(ConcurrentThreadHandover, WhatAWorkerWroteIsSeenOnTheOwnersThreadInTheOrderHandedOver) {
    constexpr int handovers = 400;
    ThreadHandover handover;
    QThread* const owner = QThread::currentThread();
    std::vector<int> sums;
    int elsewhere = 0;
    // Each box is written only by the worker, before its hand-over.
    std::thread worker([&] {
        for (int i = 0; i < handovers; ++i) {
            auto box = std::make_shared<std::vector<int>>(16, i);
            handover.post([&, box] {
                sums.push_back(std::accumulate(box->begin(), box->end(), 0));
                if (QThread::currentThread() != owner)
                    ++elsewhere;
            });
        }
    });
    // Posted events delivered straight from the queue, as an event loop does when it finds them
    // waiting, with no wake-up read in between that would order the threads by itself.
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (sums.size() < handovers && !deadline.hasExpired())
        QCoreApplication::sendPostedEvents();
    worker.join();
    std::vector<int> expected(handovers);
    for (int i = 0; i < handovers; ++i)
        expected[i] = 16 * i;
    EXPECT_EQ(sums, expected);
    EXPECT_EQ(elsewhere, 0);
}

TEST(ConcurrentThreadHandover, WhatStillWaitsWhenItGoesNeverRuns) {
    int ran = 0;
    auto handover = std::make_unique<ThreadHandover>();
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            handover->post([&ran] { ++ran; });
    });
    worker.join();
    handover.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
}

} // namespace
} // namespace velloran::app
