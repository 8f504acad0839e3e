/*
 * Plays a list of points through the brush session as one stroke, a press, the moves and a
 * release, and times each part. Each step that leaves the stroke in progress is followed by a
 * forced refresh, so the times cover evaluation and not just input. The commit and the full view
 * are timed apart from the dabs, and a summary is reported at the end. A point in space is turned
 * into a pixel through the same brush view.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/viewport/Viewport.h"
#include "app/viewport/setBrushView.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <QElapsedTimer>

#include <algorithm>

namespace velloran::app {
namespace {

double elapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

} // namespace

bool MainWindow::applyStroke(const std::vector<QPointF>& points, QSize viewSize, bool ctrl,
                             bool shift, const StrokeSteps& steps) {
    if (!document()) {
        report(tr("No groom open to stroke"), true);
        return false;
    }
    if (points.empty()) {
        report(tr("A stroke needs at least one point"), true);
        return false;
    }
    // Must come before the press: the points are pixels of the given view size, which need not be
    // the widget's.
    setBrushView(brushSession_, views_.viewport->camera(), viewSize.width(), viewSize.height());

    GroomSession* shownSession = lender_.session();
    if (!shownSession)
        return false;
    GroomSession& session = *shownSession;
    QElapsedTimer clock;
    clock.start();
    StrokeTimes times;
    // The session's counters are running totals, so the report subtracts these to count this
    // stroke alone.
    const uint64_t evaluationsBefore = session.nodeEvaluations();
    const uint64_t incrementalBefore = session.incrementalEvaluations();

    // The forced refresh and what the caller shows of it: the time to the drawn frame.
    const auto measureStep = [&](int moves) {
        // A step that ended the stroke is not measured, so it adds no dab to the averages.
        if (!session.strokeInProgress())
            return;
        clock.restart();
        refresh(true);
        const double refreshMs = elapsedMs(clock);
        if (steps.shown)
            steps.shown(moves);
        // This includes the caller's shown callback, while refreshMs stopped before it.
        const double ms = elapsedMs(clock);
        // The press is kept apart from the dabs: five points give one press and at most four dab
        // times.
        if (moves == 0) {
            times.pressMs = ms;
            times.pressEvaluateMs = refreshMs;
            return;
        }
        times.evaluateMsSum += readings_.lastRefreshMs;
        times.slowestDabMs = std::max(times.slowestDabMs, ms);
        times.dabMs.push_back(ms);
    };

    // Ctrl is bit 1 and Shift bit 2, so both together give 3.
    const unsigned modifiers = (ctrl ? 1u : 0u) | (shift ? 2u : 0u);
    if (!brushSession_.press(points.front(), 1.0f, modifiers)) {
        report(tr("Cannot start the stroke: %1").arg(QString::fromStdString(brushSession_.error)),
               true);
        return false;
    }
    measureStep(0);
    // A move's error cancelled the stroke; the release that follows succeeds and clears it.
    std::string moveError;
    // Point 0 was the press. A stroke of one point makes no move and goes straight to the release.
    for (std::size_t i = 1; i < points.size(); ++i) {
        brushSession_.move(points[i], 1.0f);
        measureStep(int(i));
        if (!brushSession_.error.empty()) {
            moveError = brushSession_.error;
            break;
        }
    }

    clock.restart();
    brushSession_.release();
    times.commitMs = elapsedMs(clock);
    for (const std::string& message : brushSession_.takeMessages())
        report(QString::fromStdString(message), true);
    // An error from the release itself comes before the one kept from a move.
    const std::string& error = brushSession_.error.empty() ? moveError : brushSession_.error;
    if (!error.empty()) {
        report(tr("The stroke was dropped: %1").arg(QString::fromStdString(error)), true);
        // The view is refreshed here too, since the steps may already have shown dabs that were
        // then dropped.
        guidesChanged();
        return false;
    }

    const int dabs = int(times.dabMs.size());
    double dabMsSum = 0.0;
    for (const double ms : times.dabMs)
        dabMsSum += ms;
    // Without dabs the last reading stays and nothing is divided by zero. Dabs of 10 and 20 ms
    // give 15.
    if (dabs > 0)
        readings_.lastDabMs = dabMsSum / dabs;
    clock.restart();
    guidesChanged();
    times.viewEvaluateMs = elapsedMs(clock);
    if (steps.viewShown)
        steps.viewShown();
    // The clock was not restarted, so this contains viewEvaluateMs and the viewShown callback.
    times.viewMs = elapsedMs(clock);

    const StrandSet* strands = session.lastResult().strands.get();
    const QString tool = QString::fromStdString(brushSession_.tool.settings.toolName());
    report(tr("Stroke (%1): %2 dabs, %3 ms a dab (%4 evaluating, the slowest dab %5), the commit "
              "%6 ms and the full view %7 ms; %8 strands; %9 node evaluations, %10 of them "
              "incremental")
               .arg(tool)
               .arg(dabs)
               .arg(dabs > 0 ? dabMsSum / dabs : 0.0, 0, 'f', 1)
               .arg(dabs > 0 ? times.evaluateMsSum / dabs : 0.0, 0, 'f', 1)
               .arg(times.slowestDabMs, 0, 'f', 1)
               .arg(times.commitMs, 0, 'f', 1)
               .arg(times.viewMs, 0, 'f', 1)
               .arg(strands ? qulonglong(strands->strandCount()) : 0ull)
               .arg(qulonglong(session.nodeEvaluations() - evaluationsBefore))
               .arg(qulonglong(session.incrementalEvaluations() - incrementalBefore)),
           false);
    // Moved out last, since the report above still reads the times.
    if (steps.times)
        *steps.times = std::move(times);
    views_.viewport->syncBrushView();
    return true;
}

bool MainWindow::projectToScreen(Vec3f point, QSize viewSize, QPointF& pixel) {
    setBrushView(brushSession_, views_.viewport->camera(), viewSize.width(), viewSize.height());
    float x = 0.0f;
    float y = 0.0f;
    // When the projection fails, pixel keeps its old value.
    if (!brushSession_.view.project(point, &x, &y))
        return false;
    // The brush view counts y from the bottom and the pixel from the top: in a view 600 high, y
    // 100 becomes 500.
    pixel = QPointF(x, float(viewSize.height()) - y);
    return true;
}

} // namespace velloran::app
