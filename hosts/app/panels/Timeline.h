#pragma once

#include "app/lookdev/PlaybackClock.h"
#include "app/ui/GlassPanel.h"

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QSpinBox;
class QTimer;

namespace velloran::app {

class FrameScrubber;
class RoundButton;

// The transport bar of an animated groom: skip and play buttons, the frame scrubber, the
// frame number, the range, the rate, Loop and Follow, and the simulation group. It owns no
// document state: the main window sets what it shows and hears every user action through the
// signals. Playback follows wall-clock time: a 4 ms timer polls the playback clock, and frames
// the receiver of `frameChanged` cannot keep up with are skipped and counted as dropped.
// User-interface thread only.
class Timeline : public GlassPanel {
    Q_OBJECT

public:
    using Ranges = std::vector<std::pair<double, double>>;

    explicit Timeline(QWidget* parent = nullptr);
    ~Timeline() override;

    // Clamped into the range (a NaN to the first frame); emits nothing, the clock runs on.
    void setFrame(double frame);
    // Goes to the frame and emits `frameChanged`; playback goes on from there, dropping nothing
    // for the skip.
    void skipTo(double frame);
    // A last frame below the first becomes the first, the frame is clamped into the range;
    // playback goes on over the new range. Emits nothing.
    void setRange(double first, double last);
    // A rate not above 0 becomes 24; a running clock keeps its own.
    void setFramesPerSecond(double fps);
    // Emits `playingChanged` when the state changes.
    void setPlaying(bool on);
    // Emits nothing.
    void setFollowScalp(bool on, bool available);
    // While on, Simulate reads "Cancel" and Bake and Clear are disabled. Emits nothing.
    void setSimulating(bool on);
    // "done/total" beside "Cancel" while simulating; ignored otherwise.
    void setSimulationProgress(int done, int total);
    // The frames done and in the run that "Cancel" shows; (0, -1) while not simulating or
    // before a count.
    std::pair<int, int> simulationProgress() const { return {progressDone_, progressTotal_}; }
    // Hiding the simulation group also clears the scrubber's strips.
    void setCacheVisible(bool on);
    // Simulated frames are painted emerald, baked ones blue.
    void setCachedRanges(Ranges simulated, Ranges baked);
    // Writes the state into the controls; emits nothing.
    void refresh();
    // One poll of the playback clock, as the tick timer runs it.
    void tick();
    // Seconds from the clock: the injected one, else since construction.
    double now() const;
    // Replaces the time source behind `now`; an empty function restores the elapsed timer.
    void setClock(std::function<double()> clock);

    double first() const { return first_; }
    double last() const { return last_; }
    double frame() const { return frame_; }
    bool isPlaying() const { return clock_.running; }
    std::uint64_t droppedFrames() const { return droppedFrames_; }
    bool loop() const;
    bool followScalp() const;
    // Whether the groom has a scalp cache to follow: the Follow button shows then.
    bool followScalpAvailable() const;
    bool isCacheVisible() const;

signals:
    void frameChanged(double frame);
    void rangeChanged(double first, double last);
    void playingChanged(bool playing);
    void followScalpChanged(bool on);
    void simulateRequested();
    void bakeRequested();
    void invalidateRequested();
    void simulationCancelRequested();

private:
    void rangeEdited();
    void scrub(double frame);
    void loopToggled(bool on);
    // Restarts the running clock at `now` from the current frame with these settings.
    void restartClock(const PlaybackSettings& settings);
    PlaybackSettings runningSettings() const;

    double first_ = 1.0;
    double last_ = 1.0;
    double frame_ = 1.0;
    double fps_ = 24.0;
    PlaybackClock clock_{1.0, 1.0, 24.0, true, 1.0, 0.0, false};
    QElapsedTimer elapsed_;
    std::function<double()> clockSource_;
    QTimer* tickTimer_ = nullptr;
    std::uint64_t droppedFrames_ = 0;
    RoundButton* skipBackButton_ = nullptr;
    RoundButton* playButton_ = nullptr;
    RoundButton* skipForwardButton_ = nullptr;
    FrameScrubber* scrubber_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QSpinBox* firstBox_ = nullptr;
    QSpinBox* lastBox_ = nullptr;
    QLabel* rateLabel_ = nullptr;
    RoundButton* loopButton_ = nullptr;
    RoundButton* followButton_ = nullptr;
    QWidget* simulationGroup_ = nullptr;
    RoundButton* simulateButton_ = nullptr;
    RoundButton* bakeButton_ = nullptr;
    RoundButton* clearButton_ = nullptr;
    bool updating_ = false;
    bool simulating_ = false;
    // The total the Cancel button's width was set for; -1 when not simulating.
    int progressTotal_ = -1;
    int progressDone_ = 0;
};

} // namespace velloran::app
