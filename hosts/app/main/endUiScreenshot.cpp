/*
 * Brings the window into the requested interface state, asks for its picture and runs the event
 * loop until the picture or the watchdog ends it. The picture arrives in a callback inside that
 * loop, so the exit code travels through a small shared object and not through a return value. The
 * states must be set before the capture is requested, or the picture could miss them.
 */
#include "app/main/endUiScreenshot.h"

#include "app/main/RunOptions.h"
#include "app/main/RunOutput.h"
#include "app/main/RunWindow.h"
#include "app/main/exitCodes.h"
#include "app/ui/saveImageReplacing.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace velloran::app {
namespace {

// False at the first interface state that could not be set.
bool showInterfaceStates(RunWindow& window, const RunOptions& options) {
    // An empty text means the option was not given, so its step is skipped. The steps run in this
    // fixed order and the first failure stops the rest.
    if (!options.uiPreset.isEmpty() && !window.applyPreset(options.uiPreset))
        return false;
    if (!options.uiNode.isEmpty() && !window.selectNode(options.uiNode))
        return false;
    if (!options.uiPaintParam.isEmpty()) {
        // Splits at the first dot: "a.b.c" gives node "a" and parameter "b.c". An index below 1
        // covers both a missing dot (-1) and an empty node name (0).
        const qsizetype dot = options.uiPaintParam.indexOf(QLatin1Char('.'));
        if (dot < 1 ||
            !window.paintParam(options.uiPaintParam.left(dot), options.uiPaintParam.mid(dot + 1),
                               QStringLiteral("vertices")))
            return false;
    }
    if (!options.uiPanel.isEmpty() && !window.showSidePanel(options.uiPanel))
        return false;
    if (!options.uiHover.isEmpty() && !window.showHover(options.uiHover))
        return false;
    if (!options.uiMenu.isEmpty() && !window.showMenu(options.uiMenu))
        return false;
    if (!options.uiPrompt.isEmpty() && !window.showPrompt(options.uiPrompt))
        return false;
    if (!options.uiLookTab.isEmpty() && !window.showLookTab(options.uiLookTab))
        return false;
    // Unlike the texts above, this one is optional by type, so an empty search is still a request
    // and is passed on.
    if (options.uiSearch && !window.showSearch(*options.uiSearch))
        return false;
    return true;
}

} // namespace

int endUiScreenshot(RunWindow& window, const RunOptions& options, const RunOutput& output,
                    int watchdogMs) {
    if (options.uiGraph)
        window.setGraphVisible(*options.uiGraph);
    if (!showInterfaceStates(window, options))
        return exitFailed;

    // Shared with the callback, which the window may keep past this run's end: a picture that
    // comes after the watchdog is dropped.
    struct Outcome {
        bool waiting = true;
        // Starts as a failure, so a timeout, a null picture and a failed write all need no
        // assignment; only a written file changes it.
        int code = exitFailed;
    };
    auto outcome = std::make_shared<Outcome>();
    const QString path = options.uiScreenshot;
    // The captures are copies because the callback may outlive this call, and references to its
    // locals or parameters would then dangle.
    window.captureWindow([outcome, output, path](const QImage& image) {
        if (!outcome->waiting)
            return;
        if (image.isNull()) {
            output.message(QStringLiteral("no pixels to write for the UI screenshot"));
        } else if (saveImageReplacing(image, path)) {
            output.result(
                QStringLiteral("wrote %1 (%2x%3, the window with its UI)")
                    .arg(path, QString::number(image.width()), QString::number(image.height())));
            outcome->code = exitDone;
        } else {
            output.message(QStringLiteral("could not write %1").arg(path));
        }
        // Quits after a failure as well, so the run does not sit out the watchdog. This relies on
        // the callback coming from the running loop, since a quit before exec() has no effect.
        QCoreApplication::quit();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &QCoreApplication::quit);
    watchdog.start(watchdogMs);
    QCoreApplication::exec();
    outcome->waiting = false;
    // The loop's own result is not used, because it is the same whether the picture or the
    // watchdog ended it.
    return outcome->code;
}

} // namespace velloran::app
