/*
 * Words the status messages of simulation runs and bakes, and decides how often a run's progress
 * redraws the timeline. The texts are translated in the main window's context, so these free
 * functions share its translations.
 */
#include "app/window/simulationMessages.h"
#include "app/ui/countText.h"

#include <QCoreApplication>

namespace velloran::app {

QString simulationRunMessage(const SimulationResult& run) {
    // Both forms take the same three values in the same order, so one arg call below serves
    // either.
    const QString form =
        run.cancelled ? QCoreApplication::translate("velloran::app::MainWindow",
                                                    "Stopped after %1 in %2 s (%3 ms a frame): the "
                                                    "frames made stay in the cache")
                      : QCoreApplication::translate("velloran::app::MainWindow",
                                                    "Simulated %1 in %2 s (%3 ms a frame)");
    // A run stopped before its first frame would divide by zero. For example, 24 frames in 1200 ms
    // read 1.20 s and 50.0 ms a frame.
    const double perFrame = run.frames > 0 ? run.milliseconds / run.frames : 0.0;
    return form.arg(
        countText(run.frames, QCoreApplication::translate("velloran::app::MainWindow", "frame"),
                  QCoreApplication::translate("velloran::app::MainWindow", "frames")),
        QString::number(run.milliseconds / 1000.0, 'f', 2), QString::number(perFrame, 'f', 1));
}

QString simulationBakeMessage(double frame, const std::string& firstFile) {
    // The 'g' format drops trailing zeros: 12.0 reads "12", 12.5 stays "12.5".
    return QCoreApplication::translate("velloran::app::MainWindow",
                                       "Baked the simulation to frame %1: %2")
        .arg(QString::number(frame, 'g'), QString::fromStdString(firstFile));
}

// For a total of 10 this holds at 4, 8 and 10; the second test covers totals that are no multiple
// of four.
bool marksSimulationFrame(int done, int total) { return done % 4 == 0 || done == total; }

} // namespace velloran::app
