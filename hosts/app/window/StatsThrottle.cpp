/*
 * Weighs the clock against the time refreshed() last booked; schedule() itself books nothing, so
 * the caller must report each refresh it runs.
 */
#include "app/window/StatsThrottle.h"

namespace velloran::app {

StatsThrottle::StatsThrottle(std::function<int64_t()> clock) : clock_(std::move(clock)) {
    if (!clock_) {
        elapsed_.start();
        clock_ = [this] { return int64_t(elapsed_.elapsed()); };
    }
}

StatsThrottle::Action StatsThrottle::schedule() const {
    // After a refresh booked at 1000, a call at 1499 starts the timer and one at 1500 refreshes.
    if (refreshedOnce_ && clock_() - lastRefreshMs_ < quietMs)
        return Action::startTimer;
    return Action::refreshNow;
}

void StatsThrottle::refreshed() {
    refreshedOnce_ = true;
    lastRefreshMs_ = clock_();
}

} // namespace velloran::app
