/*
 * Holds the fake window's longer hooks and the helpers that write and find its recorded calls. A
 * hook formats its arguments as text and passes them to record(), or to answer() when it has a
 * success to report. Results for callers are fixed or come from fields the test filled, and the
 * two hooks that take a callback post it to the event loop instead of calling it at once.
 */
#include "FakeRunWindow.h"

#include "app/document/ExportOptions.h"

#include <QTimer>

namespace velloran::app {

bool FakeRunWindow::projectToScreen(Vec3f at, QSize viewSize, QPointF& pixel) {
    // answer() stands first in the condition, so a point behind the camera is recorded too.
    const bool inFront = answer("projectToScreen", {point(at), size(viewSize)}) && at.z >= 0.0f;
    // Set even when the result is false. The point (1,2,0) lands on pixel (10,20) whatever the
    // view size.
    pixel = QPointF(at.x * 10.0, at.y * 10.0);
    return inFront;
}

bool FakeRunWindow::applyStroke(const QList<QPointF>& points, QSize viewSize, bool ctrl, bool shift,
                                bool drawDabs) {
    QStringList pixels;
    // Two points become one argument such as "10,20 30,40", which keeps the stroke apart from the
    // arguments after it.
    for (const QPointF& p : points)
        pixels.append(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()));
    return answer("applyStroke", {pixels.join(QLatin1Char(' ')), size(viewSize), flag(ctrl),
                                  flag(shift), flag(drawDabs)});
}

bool FakeRunWindow::exportTo(const QString& kind, const QString& path,
                             const ExportOptions& options) {
    return answer("exportTo", {kind, path,
                               QStringLiteral("%1..%2:%3")
                                   .arg(options.frameStart)
                                   .arg(options.frameEnd)
                                   .arg(options.frameStep)});
}

void FakeRunWindow::benchmarkLive(int rounds, const QString& mode,
                                  const std::function<void(const QString&)>& report) {
    record("benchmarkLive", {QString::number(rounds), mode});
    // Delivered only once an event loop runs, and dropped if `window` is destroyed first. The
    // lambda holds copies, so it reads nothing of the fake later.
    if (liveSummary)
        QTimer::singleShot(0, &window, [report, summary = *liveSummary] { report(summary); });
}

void FakeRunWindow::captureWindow(const std::function<void(const QImage&)>& done) {
    record("captureWindow", {});
    if (picture)
        QTimer::singleShot(0, &window, [done, image = *picture] { done(image); });
}

QImage FakeRunWindow::renderOffscreen(QSize viewSize, int frames, double* averageMs,
                                      QString* backend, int* lookdevDrawCalls, double* firstFrameMs,
                                      double* gpuMs) {
    // Only whether lookdevDrawCalls was asked for is recorded; the count itself is not written.
    record("renderOffscreen",
           {size(viewSize), QString::number(frames), flag(lookdevDrawCalls != nullptr)});
    if (averageMs)
        *averageMs = 2.5;
    if (backend)
        *backend = QStringLiteral("Fake");
    if (firstFrameMs)
        *firstFrameMs = 12.0;
    if (gpuMs)
        *gpuMs = 1.25;
    return offscreenImage;
}

QStringList hookCalls(const QStringList& calls, const QString& hook) {
    QStringList of;
    for (const QString& call : calls)
        if (call.startsWith(hook + QLatin1Char('(')))
            of.append(call);
    return of;
}

QString FakeRunWindow::point(Vec3f p) {
    return QStringLiteral("(%1,%2,%3)").arg(p.x).arg(p.y).arg(p.z);
}

QString FakeRunWindow::size(QSize s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

void FakeRunWindow::record(const QString& hook, const QStringList& arguments) {
    calls.append(hook + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

bool FakeRunWindow::answer(const QString& hook, const QStringList& arguments) {
    record(hook, arguments);
    return !failing.contains(hook);
}

} // namespace velloran::app
