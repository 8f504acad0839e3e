#pragma once

namespace velloran::app {

class RunOutput;
class RunWindow;
struct RunOptions;

// The end of a UI screenshot run: the interface states the --ui-* options ask for (the first
// that fails ends the run with 1), then the window's picture written to the --ui-screenshot path
// from the event loop. 0 once written; 1 for a null picture, a failed write, or no picture
// before the watchdog ends the loop.
int endUiScreenshot(RunWindow& window, const RunOptions& options, const RunOutput& output,
                    int watchdogMs = 15000);

} // namespace velloran::app
