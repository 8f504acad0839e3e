#include "strands/buildOnce.h"

#include "strands/parallelFor.h"

#include <tbb/collaborative_call_once.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace velloran {

// A build runs in rounds, one at a time: a round that throws ends without the value and the next
// asker starts another. Only threads of the round's own arena enter its collaborative once: a
// thread of another arena entering it would wait for a slot there, and the builder, when done,
// waits for every thread that entered; when the slots are held by threads waiting for the
// builder's own chunk, that wait never ends.
struct detail::BuildOnceState {
    std::atomic<bool> built{false};
    std::mutex mutex;
    std::condition_variable roundEnded;
    std::shared_ptr<tbb::collaborative_once_flag> round; // null while no round runs
    const void* roundArena = nullptr;
};

namespace {

void endRound(detail::BuildOnceState& state, bool built) {
    {
        const std::lock_guard lock(state.mutex);
        if (built)
            state.built.store(true, std::memory_order_release);
        state.round.reset();
        state.roundArena = nullptr;
    }
    state.roundEnded.notify_all();
}

} // namespace

BuildOnceFlag::BuildOnceFlag() : state_(std::make_unique<detail::BuildOnceState>()) {}
BuildOnceFlag::~BuildOnceFlag() = default;

bool BuildOnceFlag::done() const { return state_->built.load(std::memory_order_acquire); }

void detail::buildOnce(BuildOnceFlag& flag, void (*build)(const void*), const void* ctx) {
    BuildOnceState& state = *flag.state_;
    const void* here = arenaHere();
    for (;;) {
        std::shared_ptr<tbb::collaborative_once_flag> round;
        {
            std::unique_lock lock(state.mutex);
            state.roundEnded.wait(lock, [&] {
                return state.built.load(std::memory_order_relaxed) || !state.round ||
                       state.roundArena == here;
            });
            if (state.built.load(std::memory_order_relaxed))
                return;
            if (!state.round) {
                state.round = std::make_shared<tbb::collaborative_once_flag>();
                state.roundArena = here;
            }
            round = state.round;
        }
        tbb::collaborative_call_once(*round, [&] {
            {
                // A round that ended while this thread came to it: look again.
                const std::lock_guard lock(state.mutex);
                if (state.round != round)
                    return;
            }
            try {
                build(ctx);
            } catch (...) {
                endRound(state, false);
                throw;
            }
            endRound(state, true);
        });
    }
}

} // namespace velloran
