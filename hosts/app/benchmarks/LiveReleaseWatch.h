#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdint>

namespace velloran::app {

// The time after the release, watched by a frame handler and a 1 ms timer: a gap between the
// two is a stall of the user-interface thread.
struct LiveReleaseWatch {
    LiveReleaseWatch() {
        sinceRelease.start();
        sinceLastEvent.start();
    }
    QElapsedTimer sinceRelease;
    QElapsedTimer sinceLastEvent;
    int64_t longestGap = 0;        // ns
    bool drawnAfterCommit = false; // a frame ended after the stroke's commit landed
    // From the release, ms: when the commit's landing was seen and its first frame ended.
    double landedMs = 0.0;
    double drawnMs = 0.0;
    void note() {
        longestGap = std::max(longestGap, int64_t(sinceLastEvent.nsecsElapsed()));
        sinceLastEvent.start();
    }
};

} // namespace velloran::app
