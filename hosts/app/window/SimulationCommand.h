#pragma once

namespace velloran::app {

class LongCommandHost;
class WindowRefreshes;
struct SimulationOutcome;
struct WindowViews;

// The window's simulation runs and bakes, as long commands with the timeline's Cancel, and
// the timeline's cache strips and Clear. It reaches the window through its host.
// User-interface thread only.
class SimulationCommand {
public:
    SimulationCommand(LongCommandHost& host, WindowRefreshes& refreshes, WindowViews& views)
        : host_(host), refreshes_(refreshes), views_(views) {}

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

    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    WindowViews& views_;
};

} // namespace velloran::app
