#pragma once

#include "app/window/StatsThrottle.h"
#include "app/window/previewPathTimes.h"

class QObject;
class QTimer;

namespace velloran::app {

class SessionLender;
struct RefreshReadings;
struct ShownState;
struct WindowViews;

// The overlay's strand readout: how many strands show, what drew them and how long the last
// evaluation or dab took, and look-dev's refinement; and the two paths of a drag (the GPU
// preview's frames, the CPU's evaluation) timed against each other. It reads the session through
// the lender and the window's readings and views it is given. User-interface thread only.
class StrandReadout {
public:
    // `owner`: the readout's timer goes with it.
    StrandReadout(QObject& owner, const SessionLender& lender, const RefreshReadings& readings,
                  const ShownState& shown, WindowViews& views);

    // The readout now; nothing while a command holds the session, whose end refreshes.
    void refresh();
    // Now when what a glance would catch changed, else within the throttle's interval.
    void schedule();
    // A frame ended: books what it says of the two paths, and the switch's tool tip.
    void notePreviewFrame();
    void noteCpuEvaluation(double ms);
    PreviewPathTimes& previewTimes() { return previewTimes_; }

private:
    // What the strand readout shows that a glance would catch: strands or none, and what drew
    // them (the GPU preview's kernels apart). A change shows at once; the throttle keeps only
    // the figures' churn away.
    enum class DrawnBy { Nothing, Lines, Lookdev, GpuPreview }; // Nothing: no frame drew it yet
    struct ReadoutFacts {
        bool strands = false;
        DrawnBy drawnBy = DrawnBy::Nothing;
        bool operator==(const ReadoutFacts&) const = default;
    };
    ReadoutFacts facts() const;

    const SessionLender& lender_;
    const RefreshReadings& readings_;
    const ShownState& shown_;
    WindowViews& views_;
    QTimer* timer_ = nullptr;
    StatsThrottle throttle_;
    ReadoutFacts factsShown_;
    // The two paths of a drag timed here; the commit after a previewed frame times the CPU's.
    PreviewPathTimes previewTimes_;
    bool previewAwaitsCpu_ = false;
};

} // namespace velloran::app
