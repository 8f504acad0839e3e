#pragma once

#include <atomic>
#include <thread>

namespace velloran::detail {

// Fills a lazily computed state once, from any number of threads, without a lock: the thread
// that swaps `unclaimed` for `claimed` runs fill() and publishes its result with a release store;
// the others yield until they read a value for which isDone holds, and return it. A fill that
// throws puts `unclaimed` back before rethrowing, so a waiter claims the state itself instead of
// spinning on a claim nobody will finish.
template <class T, class IsDone, class Fill>
T claimLazy(std::atomic<T>& state, T unclaimed, T claimed, const IsDone& isDone, const Fill& fill) {
    T seen = state.load(std::memory_order_acquire);
    for (;;) {
        if (isDone(seen))
            return seen;
        if (seen == unclaimed) {
            if (state.compare_exchange_weak(seen, claimed, std::memory_order_acquire,
                                            std::memory_order_acquire)) {
                T value;
                try {
                    value = fill();
                } catch (...) {
                    state.store(unclaimed, std::memory_order_release);
                    throw;
                }
                state.store(value, std::memory_order_release);
                return value;
            }
            continue;
        }
        std::this_thread::yield();
        seen = state.load(std::memory_order_acquire);
    }
}

} // namespace velloran::detail
