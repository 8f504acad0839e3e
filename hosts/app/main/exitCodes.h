#pragma once

namespace velloran::app {

// The exit codes of a command-line run.
inline constexpr int exitDone = 0;
// A scripted step, a benchmark drag or a screenshot failed.
inline constexpr int exitFailed = 1;
// A bad command line, theme, card-map preset, stroke or drag.
inline constexpr int exitBadCommandLine = 2;

} // namespace velloran::app
