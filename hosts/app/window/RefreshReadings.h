#pragma once

#include <cstdint>
#include <string>

namespace velloran::app {

// What the main window counted and timed of its refreshes, its runners' landings and the
// frames it showed, for the status line, the benchmarks and tests. Milliseconds are of the last
// one of each kind.
struct RefreshReadings {
    // A synchronous evaluation and its display.
    double lastRefreshMs = 0.0;
    // A dab shown on the user-interface thread.
    double lastDabRefreshMs = 0.0;
    // The commit runner's last job, from its start to its landing.
    double lastCommitMs = 0.0;
    // The dab runner's last job on its worker; a stroke's mean over its dabs.
    double lastDabMs = 0.0;
    uint64_t commitsLanded = 0;
    uint64_t dabsLanded = 0;
    // Timeline frames shown since playing last started or stopped.
    uint64_t framesShown = 0;
    uint64_t displayRefreshes = 0;
    // Why the last stroke preview could not run on the GPU; empty when it could.
    std::string gpuStrokeReason;
};

} // namespace velloran::app
