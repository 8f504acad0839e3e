#pragma once

namespace velloran::app {

class RunOutput;
class RunWindow;
struct RunOptions;

// The end of a batch run: 0 when it asks for no render (its scripted steps were the run);
// otherwise the camera line, the offscreen render at the view size, the benchmark line with
// --benchmark, and the --screenshot image written (1 when it has no pixels or cannot be
// written).
int endBatchRun(RunWindow& window, const RunOptions& options, double creationMs,
                const RunOutput& output);

} // namespace velloran::app
