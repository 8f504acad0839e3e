#pragma once

#include "session/EvaluationRequest.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace velloran {
class GroomSession;
}

namespace velloran::app {

// The scale notice last reported: the session it came from and its serial. Emptied when the
// session is replaced: the next one counts its serials anew, maybe at the same address.
struct ReportedNotice {
    const GroomSession* session = nullptr;
    uint64_t serial = 0;
};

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
    // Timeline frames shown since playing last started or stopped, played frames passed over
    // meanwhile for a newer one while another was on its way, and frames counted dropped (passed
    // over here or by the clock) that the playback went back to show, as a simulation plays
    // every frame.
    uint64_t framesShown = 0;
    uint64_t framesPassedOver = 0;
    uint64_t framesPlayedAfterAll = 0;
    uint64_t displayRefreshes = 0;
    // Why the last stroke preview could not run on the GPU; empty when it could.
    std::string gpuStrokeReason;
    // Synchronous evaluations shown: refreshes' and grooms' first ones.
    uint64_t evaluationsShown = 0;
    // The request of the last of them, its time the document time it ran at; empty before one
    // and after the groom was replaced.
    std::optional<EvaluationRequest> lastRequest;
    // The status line's text of the last evaluation shown without an error.
    QString evaluationStatus;
    ReportedNotice scaleNotice;
    // The frame count of the last renderOffscreen, or the frames the last Save Image drew.
    int offscreenFrames = 0;
};

} // namespace velloran::app
