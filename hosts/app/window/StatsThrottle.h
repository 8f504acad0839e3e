#pragma once

#include <QElapsedTimer>

#include <cstdint>
#include <functional>

namespace velloran::app {

// Rate-limits the statistics readout: a call within 500 ms of the last refresh waits for the
// 150 ms timer (restarted by every such call), any later call refreshes at once. The clock
// answers milliseconds since any fixed point; the default one is a QElapsedTimer.
class StatsThrottle {
public:
    enum class Action { refreshNow, startTimer };

    static constexpr int64_t quietMs = 500;
    static constexpr int timerMs = 150;

    explicit StatsThrottle(std::function<int64_t()> clock = {});
    // The default clock reads this object's timer.
    StatsThrottle(const StatsThrottle&) = delete;
    StatsThrottle& operator=(const StatsThrottle&) = delete;

    // What a scheduled refresh should do now.
    Action schedule() const;
    // A refresh ran now.
    void refreshed();

private:
    std::function<int64_t()> clock_;
    QElapsedTimer elapsed_;
    bool refreshedOnce_ = false;
    int64_t lastRefreshMs_ = 0;
};

} // namespace velloran::app
