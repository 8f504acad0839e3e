#include "app/window/SimulationCommand.h"

#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include "app/document/GroomDocument.h"
#include "app/lending/BackgroundCommand.h"
#include "app/lending/LentWork.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/Timeline.h"
#include "app/window/SimulationOutcome.h"
#include "app/window/simulationMessages.h"
#include "session/GroomSession.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace velloran::app {
namespace {

// The timeline's strips: the frames each Simulate node holds, and its bake.
struct SimulationRanges {
    Timeline::Ranges cached;
    Timeline::Ranges baked;
};

SimulationRanges simulationRanges(const GroomSession& session) {
    SimulationRanges ranges;
    for (const SimulationStats& stats : session.simulateNodes()) {
        for (const auto& [first, last] : stats.ranges)
            ranges.cached.emplace_back(first, last);
        if (stats.baked)
            ranges.baked.emplace_back(stats.bakedFirst, stats.bakedLast);
    }
    return ranges;
}

// How far a run got, between the thread that simulates (the only one that may read the session
// meanwhile) and the window's thread that shows it. Reports reach the window at most once a
// screen refresh, by then behind the run: each shows the latest, so the count never lags the
// strip.
class RunReached {
public:
    struct Reached {
        int done = 0;
        int total = 0;
        // Set when the strips changed since the last take.
        std::optional<SimulationRanges> ranges;
    };

    void publish(int done, int total, std::optional<SimulationRanges> ranges) {
        const std::lock_guard lock(mutex_);
        reached_.done = done;
        reached_.total = total;
        if (ranges)
            reached_.ranges = std::move(ranges);
    }
    Reached take() {
        const std::lock_guard lock(mutex_);
        return {reached_.done, reached_.total, std::exchange(reached_.ranges, std::nullopt)};
    }

private:
    std::mutex mutex_;
    Reached reached_;
};

} // namespace

bool SimulationCommand::simulateTo(double frame) { return run(frame, false); }

bool SimulationCommand::bake(double frame) { return run(frame, true); }

bool SimulationCommand::run(double frame, bool bake) {
    const QString action =
        bake ? MainWindow::tr("baking the simulation") : MainWindow::tr("simulating");
    if (host_.refuseIfBusy(action))
        return false;
    host_.landPending();
    if (!host_.document()) {
        host_.report(MainWindow::tr("No groom open to simulate"), true);
        return false;
    }
    const GroomSession* session = host_.lender().session();
    if (!session || session->simulationNodeNames().empty()) {
        host_.report(
            MainWindow::tr(
                "The graph has no Simulate node: add one between the guides and Interpolate"),
            true);
        return false;
    }
    Timeline* timeline = views_.overlay->timeline();
    if (!(frame >= 0.0))
        frame = timeline->last();
    timeline->setSimulating(true);
    if (!host_.beginBusy(bake ? MainWindow::tr("bake of the simulation")
                              : MainWindow::tr("simulation"),
                         timeline->findChild<QWidget*>(QStringLiteral("simulate")))) {
        timeline->setSimulating(false);
        return false;
    }

    // While busy the window neither evaluates nor reads the session: the work has it alone.
    GroomDocument* simulated = host_.document();
    auto outcome = std::make_shared<SimulationOutcome>();
    auto reached = std::make_shared<RunReached>();
    const BackgroundCommand::Work work = [simulated, frame, bake, outcome,
                                          reached](const BackgroundCommand::Progress& progress) {
        const GroomDocument::SimulationProgress step = [&](int done, int total) {
            std::optional<SimulationRanges> ranges;
            if (marksSimulationFrame(done, total))
                ranges = simulationRanges(simulated->session());
            reached->publish(done, total, std::move(ranges));
            return progress(std::size_t(done), std::size_t(total));
        };
        try {
            if (bake)
                outcome->bakedFile = simulated->bakeSimulation(frame, step).at(0);
            else
                outcome->run = simulated->simulate(frame, step);
        } catch (const std::exception& error) {
            outcome->error = QString::fromUtf8(error.what());
        }
    };
    if (host_.backgroundWork()) {
        host_.lender().lend(
            work,
            [timeline, reached](std::size_t, std::size_t) {
                RunReached::Reached latest = reached->take();
                timeline->setSimulationProgress(latest.done, latest.total);
                if (latest.ranges)
                    timeline->setCachedRanges(std::move(latest.ranges->cached),
                                              std::move(latest.ranges->baked));
            },
            [this, bake, frame, outcome] { finish(bake, frame, *outcome); });
        return true;
    }
    // A run from the command line goes to its end: no events are taken meanwhile, so nothing
    // can cancel it or reach the session.
    {
        const LentWork lent;
        work([](std::size_t, std::size_t) { return true; });
    }
    return finish(bake, frame, *outcome);
}

bool SimulationCommand::finish(bool bake, double frame, const SimulationOutcome& outcome) {
    views_.overlay->timeline()->setSimulating(false);
    host_.endBusy();
    QString failure = outcome.error;
    if (!bake && failure.isEmpty() && !outcome.run.messages.empty())
        failure = QString::fromStdString(outcome.run.messages.front());
    const bool done = failure.isEmpty() && (bake || !outcome.run.cancelled);
    if (!failure.isEmpty())
        host_.report((bake ? MainWindow::tr("Cannot bake the simulation: %1")
                           : MainWindow::tr("Cannot simulate: %1"))
                         .arg(failure),
                     true);
    else if (bake)
        host_.note(simulationBakeMessage(frame, outcome.bakedFile));
    else
        host_.note(simulationRunMessage(outcome.run));
    host_.refresh(false);
    refreshStrips();
    refreshes_.refreshTitle();
    return done;
}

void SimulationCommand::clear() {
    if (!host_.document() || host_.refuseIfBusy(MainWindow::tr("clearing the simulation")))
        return;
    if (const std::string refused = host_.document()->invalidateSimulation(); !refused.empty()) {
        host_.report(QString::fromStdString(refused), true);
        return;
    }
    host_.note(MainWindow::tr("Simulation cleared: the next frame shown simulates again"));
    refreshStrips();
    refreshes_.refreshTitle();
    // The frame shown simulates again from the start: off this thread, as a timeline frame.
    refreshes_.showTime(host_.document()->currentFrame());
}

void SimulationCommand::refreshStrips() {
    Timeline* timeline = views_.overlay->timeline();
    // What the session holds waits while a command holds it.
    const GroomSession* session = host_.lender().sessionWhileFree();
    if (host_.document() && !session)
        return;
    const bool simulates = session && !session->simulationNodeNames().empty();
    timeline->setCacheVisible(simulates);
    if (!simulates)
        return;
    SimulationRanges ranges = simulationRanges(*session);
    timeline->setCachedRanges(std::move(ranges.cached), std::move(ranges.baked));
}

} // namespace velloran::app
