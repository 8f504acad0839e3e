#pragma once

#include <QString>

#include <functional>

namespace velloran::app {

class MainWindow;

// The live benchmark's mode "play" on the shown window: once the groom is shown, the timeline
// plays `frames` frames from the one shown, as Play does, while a 1 ms timer watches the
// window's thread; once the last frame asked for has landed, playback stops and `done` gets the
// line. Returns at once.
void benchmarkPlayback(MainWindow& window, int frames,
                       const std::function<void(const QString&)>& done);

} // namespace velloran::app
