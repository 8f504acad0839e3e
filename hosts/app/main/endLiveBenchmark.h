#pragma once

namespace velloran::app {

class RunOutput;
class RunWindow;
struct RunOptions;

// The end of a live benchmark: the graph editor shown or hidden by --ui-graph, the benchmark
// started and the event loop run until it reports ("Velloran: <summary>" on the results
// stream; the loop's result) or the watchdog fires (a message and exit code 1).
int endLiveBenchmark(RunWindow& window, const RunOptions& options, const RunOutput& output,
                     int watchdogMs = 120000);

} // namespace velloran::app
