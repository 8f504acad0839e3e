#pragma once

namespace velloran::app {

class MainWindow;
struct SimulationOutcome;

// The window's simulation runs and bakes, as long commands with the timeline's Cancel, and
// the timeline's cache strips and Clear. Part of the window, which it reaches whole.
// User-interface thread only.
class SimulationCommand {
public:
    explicit SimulationCommand(MainWindow& window) : window_(window) {}

    // Simulates, or bakes, to the frame (below 0 or not a number: the timeline's last). With
    // background work on the run goes on a worker, cancellable from the timeline at a frame's
    // end, and true says it started; without, it runs to its end. False when refused, failed or
    // stopped.
    bool simulateTo(double frame);
    bool bake(double frame);
    // The timeline's Clear: drops the simulated frames and the bakes; nothing without a groom.
    void clear();
    // The timeline's cache strips from the session's Simulate nodes.
    void refreshStrips();

private:
    // simulateTo's or bake's run.
    bool run(double frame, bool bake);
    // The end of a simulation run or bake either way: the timeline, the status line and a
    // refresh.
    bool finish(bool bake, double frame, const SimulationOutcome& outcome);

    MainWindow& window_;
};

} // namespace velloran::app
