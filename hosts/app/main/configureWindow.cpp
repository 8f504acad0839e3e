#include "app/main/configureWindow.h"

#include "app/main/RunOptions.h"
#include "app/main/RunWindow.h"
#include "app/main/classifyRun.h"
#include "app/main/programVersion.h"
#include "app/ui/WindowFit.h"

#include <QStandardPaths>
#include <QWidget>

namespace velloran::app {
namespace {

bool asynchronous(const RunClass& run, const char* switchVariable) {
    if (run.unattended() && !run.liveBenchmark)
        return false;
    return qgetenv(switchVariable) != "0";
}

} // namespace

void configureWindow(RunWindow& window, const RunOptions& options, const RunClass& run) {
    if (options.gpuPreview)
        window.setGpuPreview(*options.gpuPreview);
    if (options.density > 0.0)
        window.setDensity(options.density);
    if (options.pointBudget >= 0.0)
        window.setPointBudget(options.pointBudget);
    if (!options.material.isEmpty())
        window.applyMaterial(options.material);
    if (!options.lighting.isEmpty())
        window.applyLighting(options.lighting);
    if (!options.quality.isEmpty())
        window.setQuality(options.quality);
    if (!options.interactiveQuality.isEmpty())
        window.setInteractiveQuality(options.interactiveQuality);
    if (!options.tonemap.isEmpty())
        window.setTonemap(options.tonemap);
    window.setLookdev(options.lookdev);
    window.setScalpShown(options.scalpShown);
    // A window that is used or measured warms look-dev's shaders once per renderer and version.
    if (run.interactive() || run.liveBenchmark)
        window.setShaderStamp(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                              QStringLiteral("/lookdev-shaders-") + QLatin1String(programVersion));

    if (!options.uiScreenshot.isEmpty() || run.liveBenchmark)
        window.widget()->resize(options.shownWindowSize());
    window.setAsyncCommits(asynchronous(run, "VELLORAN_APP_ASYNC_COMMITS"));
    window.setAsyncDabs(asynchronous(run, "VELLORAN_APP_ASYNC_DABS"));
    if (run.interactive())
        fitToScreen(window.widget(), window.widget()->size());
    window.setInteractive(run.interactive());
    if (run.interactive()) {
        window.loadUiSettings();
        // The options win over the stored Lookdev and GPU preview choices.
        if (!options.lookdev)
            window.setLookdev(false);
        if (options.gpuPreview)
            window.setGpuPreview(*options.gpuPreview);
    }
    // A live benchmark is driven by the frames the shown viewport draws, and a UI screenshot
    // grabs the window when it presents one: both show it even in a batch run.
    if (!run.batch || run.liveBenchmark || !options.uiScreenshot.isEmpty())
        window.widget()->show();
}

} // namespace velloran::app
