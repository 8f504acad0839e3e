/*
 * Checks the throttle's timing on a clock the test sets by hand, so the stream needs no real
 * waiting. Each step first moves the clock, firing a timer that fell due on the way, and then asks
 * the throttle whether to refresh now or restart the timer. A second test uses the default clock.
 */
#include "app/window/StatsThrottle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velloran::app {
namespace {

// The window's use of the throttle on a fake clock: a refresh now, or the single-shot timer
// (restarted by each start, stopped by each refresh).
struct ThrottledReadout {
    int64_t now = 0;
    StatsThrottle throttle{[this] { return now; }};
    std::optional<int64_t> timerDue;
    std::vector<int64_t> refreshes;

    void refresh() {
        throttle.refreshed();
        timerDue.reset();
        refreshes.push_back(now);
    }
    void schedule() {
        if (throttle.schedule() == StatsThrottle::Action::refreshNow)
            refresh();
        else
            timerDue = now + StatsThrottle::timerMs;
    }
    void advanceTo(int64_t time) {
        if (timerDue && *timerDue <= time) {
            // The clock stops at the due time first, so the refresh is recorded at 2130 although
            // the jump goes on to 2980.
            now = *timerDue;
            refresh();
        }
        now = time;
    }
};

TEST(StatsThrottle, AStreamRefreshesFirstThenEveryHalfSecondAndOnceAfterItEnds) {
    ThrottledReadout readout;
    for (int64_t time = 0; time < 2000; time += 20) {
        readout.advanceTo(time);
        readout.schedule();
    }
    // The call at 1980 is the last to restart the timer, which falls due 150 ms later.
    readout.advanceTo(2130 + 850);
    EXPECT_EQ(readout.refreshes, (std::vector<int64_t>{0, 500, 1000, 1500, 2130}))
        << "the last call came at 1980";

    readout.advanceTo(2130 + 1000);
    readout.schedule();
    EXPECT_EQ(readout.refreshes.back(), 3130) << "a lone call after a second of quiet";
    EXPECT_FALSE(readout.timerDue);
}

TEST(StatsThrottle, TheFirstCallOfTheDefaultClockRefreshesAtOnce) {
    StatsThrottle throttle;
    EXPECT_EQ(throttle.schedule(), StatsThrottle::Action::refreshNow);
    throttle.refreshed();
    EXPECT_EQ(throttle.schedule(), StatsThrottle::Action::startTimer);
}

} // namespace
} // namespace velloran::app
