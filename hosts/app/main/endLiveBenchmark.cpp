#include "app/main/endLiveBenchmark.h"

#include "app/main/RunOptions.h"
#include "app/main/RunOutput.h"
#include "app/main/RunWindow.h"
#include "app/main/exitCodes.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace velloran::app {
namespace {

constexpr int answeringWatchdogMs = 360000;

} // namespace

int endLiveBenchmark(RunWindow& window, const RunOptions& options, const RunOutput& output,
                     int watchdogMs) {
    if (options.uiGraph)
        window.setGraphVisible(*options.uiGraph);
    // Shared with the callback, which the window may keep past this run's end: a report that
    // comes after the watchdog is dropped.
    struct Outcome {
        bool waiting = true;
        bool reported = false;
    };
    auto outcome = std::make_shared<Outcome>();
    window.benchmarkLive(options.liveBenchmark, options.liveMode,
                         [outcome, output](const QString& summary) {
                             if (!outcome->waiting)
                                 return;
                             output.result(summary);
                             outcome->reported = true;
                             QCoreApplication::quit();
                         });
    // The answering run waits up to three minutes for look-dev to converge, then idles for 10 s.
    if (options.liveMode == QLatin1String("answer"))
        watchdogMs = std::max(watchdogMs, answeringWatchdogMs);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &QCoreApplication::quit);
    watchdog.start(watchdogMs);
    const int loopResult = QCoreApplication::exec();
    outcome->waiting = false;
    if (!outcome->reported) {
        output.message(QStringLiteral("the live benchmark did not report within %1 s")
                           .arg(double(watchdogMs) / 1000.0));
        return exitFailed;
    }
    return loopResult;
}

} // namespace velloran::app
