/*
 * Derives the run's class from the options alone; batch is decided first because uiScreenshot
 * depends on it.
 */
#include "app/main/classifyRun.h"

#include "app/main/RunOptions.h"

namespace velloran::app {

RunClass classifyRun(const RunOptions& options) {
    const bool producesFiles = !options.exports.empty() || options.bakeCards.has_value();
    RunClass run;
    run.batch = !options.screenshot.isEmpty() || options.benchmark > 0 ||
                !options.drags.isEmpty() || options.benchmarkOrbit > 0 || options.drawDabs ||
                (producesFiles && options.uiScreenshot.isEmpty());
    // Exports with a UI screenshot are no batch run, but adding a screenshot path makes them one
    // and clears this flag.
    run.uiScreenshot = !options.uiScreenshot.isEmpty() && !run.batch;
    run.liveBenchmark = options.liveBenchmark > 0;
    return run;
}

} // namespace velloran::app
