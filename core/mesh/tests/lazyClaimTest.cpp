/*
 * Checks claimLazy, which lets one caller move a shared atomic state from unclaimed to claimed,
 * run the fill and publish its result, while others wait for a finished value. If the fill throws,
 * the state returns to unclaimed, so a later or waiting caller can try again.
 */
#include "mesh/detail/lazyClaim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velloran {
namespace {

constexpr uint8_t unclaimed = 0;
constexpr uint8_t claimed = 1;
constexpr uint8_t done = 2;

bool isDone(uint8_t s) { return s == done; }

TEST(LazyClaim, FillsOnceAndReturnsThePublishedValue) {
    std::atomic<uint8_t> state{unclaimed};
    int fills = 0;
    const auto fill = [&] {
        ++fills;
        return done;
    };
    EXPECT_EQ(detail::claimLazy(state, unclaimed, claimed, isDone, fill), done);
    // The state is already done, so this call must return it without running the fill.
    EXPECT_EQ(detail::claimLazy(state, unclaimed, claimed, isDone, fill), done);
    EXPECT_EQ(fills, 1);
}

TEST(LazyClaim, AThrowingFillPutsTheStateBack) {
    std::atomic<uint8_t> state{unclaimed};
    // The lambda only throws, so its return type is spelled out; it would otherwise be deduced as
    // void.
    EXPECT_THROW(detail::claimLazy(state, unclaimed, claimed, isDone,
                                   []() -> uint8_t { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_EQ(state.load(), unclaimed);
    EXPECT_EQ(detail::claimLazy(state, unclaimed, claimed, isDone, [] { return done; }), done);
}

// Eight threads meet one state whose first fill throws while the others wait: exactly one
// caller sees the exception, one later claimant fills, every other caller gets its value.
TEST(ConcurrentLazyClaim, AWaiterClaimsAfterTheWinnerThrows) {
    static constexpr uint64_t notComputed = ~0ull;
    // Both reserved words sit at the top of the range, so one comparison, w < beingComputed,
    // recognises a finished value.
    static constexpr uint64_t beingComputed = ~0ull - 1;
    std::atomic<uint64_t> word{notComputed};
    std::atomic<int> fills{0};
    std::atomic<int> started{0};
    std::atomic<int> exceptions{0};
    std::vector<uint64_t> results(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            started.fetch_add(1);
            // Holds the threads until all eight are running, so that their claims overlap.
            while (started.load() < 8)
                std::this_thread::yield();
            try {
                results[static_cast<size_t>(t)] = detail::claimLazy(
                    word, notComputed, beingComputed, [](uint64_t w) { return w < beingComputed; },
                    [&]() -> uint64_t {
                        // Only the first fill throws. The yields make it likely that others are
                        // already waiting, but the expected counts hold in either case.
                        if (fills.fetch_add(1) == 0) {
                            // Let the others reach the wait before failing.
                            for (int i = 0; i < 1000; ++i)
                                std::this_thread::yield();
                            throw std::runtime_error("allocation failed");
                        }
                        return 42;
                    });
            } catch (const std::runtime_error&) {
                // Caught inside the thread, since an exception leaving a thread function ends the
                // program.
                exceptions.fetch_add(1);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(fills.load(), 2);
    EXPECT_EQ(exceptions.load(), 1);
    int answered = 0;
    for (const uint64_t r : results)
        answered += r == 42 ? 1 : 0;
    // The caller that got the exception keeps its initial 0, which leaves seven answers of 42.
    EXPECT_EQ(answered, 7);
    EXPECT_EQ(word.load(), 42u);
}

} // namespace
} // namespace velloran
