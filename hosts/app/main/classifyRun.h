#pragma once

namespace velloran::app {

struct RunOptions;

// What kind of run the options ask for; decided once, after the command line is read.
struct RunClass {
    // Ends by itself without a shown window: a render, a benchmark, dabs drawn, or exports and
    // bakes without a UI screenshot.
    bool batch = false;
    // A --ui-screenshot path in a run that is not a batch run.
    bool uiScreenshot = false;
    // --live-benchmark N with N > 0, whatever the other classes.
    bool liveBenchmark = false;

    bool unattended() const { return batch || uiScreenshot; }
    bool interactive() const { return !unattended() && !liveBenchmark; }
};

RunClass classifyRun(const RunOptions& options);

} // namespace velloran::app
