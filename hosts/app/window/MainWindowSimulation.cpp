/*
 * Runs the groom's simulation, live or as a bake, and keeps the timeline's record of simulated
 * frames up to date. Both commands share runSimulation, which checks that work can start, marks
 * the window and timeline busy, then hands the document a progress callback that draws the state
 * so far and can stop the run. refreshSimulation reads the session's Simulate nodes back into the
 * timeline, during a run as well as after it or after a clear.
 */
#include "app/window/MainWindow.h"

#include "app/document/GroomDocument.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/Timeline.h"
#include "app/window/longCommandEvents.h"
#include "app/window/longCommandScope.h"
#include "app/window/simulationMessages.h"
#include "session/GroomSession.h"

#include <exception>

namespace velloran::app {

bool MainWindow::simulateTo(double frame) { return runSimulation(frame, false); }

bool MainWindow::bakeSimulation(double frame) { return runSimulation(frame, true); }

bool MainWindow::runSimulation(double frame, bool bake) {
    // Must come before anything is changed: the progress callback below lets events through, so a
    // second command can arrive while a run is under way.
    if (refuseIfBusy(bake ? tr("baking the simulation") : tr("simulating")))
        return false;
    landPending();
    if (!document) {
        report(tr("No groom open to simulate"), true);
        return false;
    }
    if (document->session().simulationNodeNames().empty()) {
        report(tr("The graph has no Simulate node: add one between the guides and Interpolate"),
               true);
        return false;
    }
    Timeline* timeline = overlay->timeline();
    if (timeline->isPlaying())
        timeline->setPlaying(false);
    // Written as a negated comparison so that NaN falls in with the negative values: -1 and NaN
    // both become the timeline's last frame, while 0 is kept as a real frame.
    if (!(frame >= 0.0))
        frame = timeline->last();
    timeline->setSimulating(true);
    beginBusy(bake ? tr("bake of the simulation") : tr("simulation"),
              timeline->findChild<QWidget*>(QStringLiteral("simulate")));
    // Undoes setSimulating and beginBusy together, so the timeline and the busy state can't come
    // apart whichever way the run ends.
    LongCommandScope scope([this, timeline] {
        timeline->setSimulating(false);
        endBusy();
    });
    const GroomDocument::SimulationProgress progress = [this, timeline](int done, int total) {
        timeline->setSimulationProgress(done, total);
        // The bar moves on every call, but the ranges are reread just on the counts
        // marksSimulationFrame picks, as that walks the Simulate nodes again.
        if (marksSimulationFrame(done, total))
            refreshSimulation();
        return eventsThenContinue(cancelRequested);
    };

    bool done = false;
    QString finished;
    QString failure;
    try {
        if (bake) {
            const std::vector<std::string> files = document->bakeSimulation(frame, progress);
            // An empty file list makes at(0) throw, which lands in the catch below and is reported
            // as a failed bake.
            finished = simulationBakeMessage(frame, files.at(0));
            done = true;
        } else {
            const SimulationResult run = document->simulate(frame, progress);
            // Messages outrank cancellation: a run that has both is reported as a failure, with
            // its first message. A cancelled run is noted but leaves done false, so the caller
            // gets false.
            if (!run.messages.empty())
                failure = QString::fromStdString(run.messages.front());
            else if (run.cancelled)
                note(simulationRunMessage(run));
            else {
                finished = simulationRunMessage(run);
                done = true;
            }
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isEmpty())
        report(
            (bake ? tr("Cannot bake the simulation: %1") : tr("Cannot simulate: %1")).arg(failure),
            true);
    scope.end();
    if (done)
        note(finished);
    // Reached after a failure or a cancel too, since such a run may still have changed what is
    // cached.
    refresh(false);
    refreshSimulation();
    refreshTitle();
    return done;
}

void MainWindow::invalidateSimulation() {
    if (!document || refuseIfBusy(tr("clearing the simulation")))
        return;
    document->invalidateSimulation();
    note(tr("Simulation cleared: the next frame shown simulates again"));
    refresh(false);
    refreshSimulation();
    refreshTitle();
}

void MainWindow::refreshSimulation() {
    Timeline* timeline = overlay->timeline();
    const bool simulates = document && !document->session().simulationNodeNames().empty();
    timeline->setCacheVisible(simulates);
    // The ranges are left as they were here, as the cache display has just been hidden.
    if (!simulates)
        return;
    Timeline::Ranges cached;
    Timeline::Ranges baked;
    // Ranges of several nodes are appended without merging: nodes holding 1-10 and 5-20 give two
    // overlapping entries.
    for (const SimulationStats& stats : document->session().simulateNodes()) {
        for (const auto& [first, last] : stats.ranges)
            cached.emplace_back(first, last);
        if (stats.baked)
            baked.emplace_back(stats.bakedFirst, stats.bakedLast);
    }
    timeline->setCachedRanges(std::move(cached), std::move(baked));
}

} // namespace velloran::app
