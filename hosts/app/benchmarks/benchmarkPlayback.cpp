/*
 * Plays the timeline on the shown window and measures how promptly the window's thread keeps
 * answering. One 1 ms timer does everything: its early turns wait for the opened groom to land,
 * the next starts playback, and later ones record the gap since the turn before. When the last
 * frame is reached it stops the timeline, waits for the remaining work and hands over the text.
 * The state is shared with the timer's handler because the starting call returns at once.
 */
#include "app/benchmarks/benchmarkPlayback.h"

#include "app/benchmarks/BenchmarkReports.h"
#include "app/benchmarks/benchmarkWindowState.h"
#include "app/overlay/OverlayHost.h"
#include "app/panels/Timeline.h"
#include "app/window/MainWindow.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

// Lives as long as the timer's handler; `playing` marks that playback was started and is not reset
// afterwards.
struct PlaybackState {
    bool playing = false;
    double last = 0.0;
    uint64_t shownBefore = 0;
    // While it played.
    uint64_t shown = 0;
    uint64_t dropped = 0;
    QElapsedTimer sinceTick;
    QElapsedTimer sincePlay;
    // The gaps between the timer's turns while the groom plays, ms.
    std::vector<double> gaps;
};

QString playbackLine(const PlaybackState& state, int frames, std::size_t strands) {
    const LatencySummary gaps = latencySummary(state.gaps);
    return QStringLiteral("play %1 frames in %2 s: %3 shown, %4 dropped; the window's thread "
                          "answered within %5 ms at the 95th percentile, %6 ms at most; %7 strands")
        .arg(frames)
        .arg(double(state.sincePlay.elapsed()) / 1000.0, 0, 'f', 2)
        .arg(state.shown)
        .arg(state.dropped)
        .arg(gaps.p95, 0, 'f', 1)
        .arg(gaps.max, 0, 'f', 1)
        .arg(strands);
}

} // namespace

void benchmarkPlayback(MainWindow& window, int frames,
                       const std::function<void(const QString&)>& done) {
    const auto state = std::make_shared<PlaybackState>();
    auto* context = new QObject(&window);
    auto* tick = new QTimer(context);
    tick->setInterval(1);
    QObject::connect(
        tick, &QTimer::timeout, context, [&window, state, tick, context, frames, done] {
            Timeline* timeline = window.views().overlay->timeline();
            if (!state->playing) {
                // The groom the run opened, shown first: its own evaluation is not the playback's.
                if (!backgroundWorkLanded(window.lender()))
                    return;
                state->playing = true;
                // The starting frame counts as one of those played: 24 frames from frame 10 end at
                // 33, or at the timeline's end if that comes first.
                state->last = std::min(timeline->frame() + frames - 1, timeline->last());
                state->sincePlay.start();
                state->sinceTick.start();
                timeline->setPlaying(true);
                state->shownBefore = window.refreshReadings().framesShown;
                return;
            }
            // A blocked thread delays the timer, so a long gap here is time in which the window
            // could not answer.
            state->gaps.push_back(double(state->sinceTick.nsecsElapsed()) / 1e6);
            state->sinceTick.start();
            if (timeline->isPlaying() && timeline->frame() < state->last)
                return;
            // Played to the last frame: it lands before the line. The counts are read before the
            // stop, which starts them again.
            if (timeline->isPlaying()) {
                // The difference from the reading at the start leaves out frames shown earlier.
                state->shown = window.refreshReadings().framesShown - state->shownBefore;
                state->dropped = window.playbackDropped();
                timeline->setPlaying(false);
            }
            if (!backgroundWorkLanded(window.lender()))
                return;
            // Stopped before `done` is called, so the line cannot be delivered twice.
            tick->stop();
            done(playbackLine(*state, frames, shownStrandCount(window)));
            context->deleteLater();
        });
    tick->start();
}

} // namespace velloran::app
