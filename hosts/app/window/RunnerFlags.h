#pragma once

#include <memory>
#include <optional>

namespace velloran {
struct DetachedEvaluation;
}

namespace velloran::app {

// Where the main window sends its evaluations and what waits for the lender's runners: the flags
// its refreshes and landings read, and tests with them.
struct RunnerFlags {
    // Edits go to the commit runner, and a stroke's dabs to the dab runner; off, they evaluate
    // on the user-interface thread.
    bool asyncCommits = false;
    bool asyncDabs = false;
    // While a control is dragged (setViewportPaused).
    bool interacting = false;
    // A landing's own refresh is under way: it sends nothing new to a runner.
    bool landingCommit = false;
    bool landingDabs = false;
    // The stroke's dabs after its first go to the dab runner.
    bool dabsDetached = false;
    // A dab waits for the dab runner's job to land.
    bool dabQueued = false;
    // A stroke's first dab waits for the commit runner's job to land.
    bool firstDabWaits = false;
    // The commit runner's job that evaluates a timeline frame; expired or another job once none
    // does.
    std::weak_ptr<DetachedEvaluation> frameJob;
    // The lender's worker evaluates a timeline frame (a groom whose session detaches nothing).
    bool frameLent = false;
    // The newest timeline frame asked for while another was on its way, shown once that one
    // landed.
    std::optional<double> waitingFrame;
};

} // namespace velloran::app
