#pragma once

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
};

} // namespace velloran::app
