#pragma once

#include <QString>

#include <functional>

namespace velloran::app {

class MainWindow;

// Returns at once; feeds the window's shown viewport one synthetic input step a drawn frame
// (mode "hover", "stroke", "param", "param-commit", else an orbit; "answer" runs
// benchmarkAnswering, "play" benchmarkPlayback), ten warm-up frames and then `rounds` measured
// ones, watches the release and calls `done` once with the text.
void benchmarkLive(MainWindow& window, int rounds, const QString& mode,
                   const std::function<void(const QString&)>& done);

} // namespace velloran::app
