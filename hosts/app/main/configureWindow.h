#pragma once

namespace velloran::app {

class RunWindow;
struct RunClass;
struct RunOptions;

// Sets the window up from the options before the scripted steps: preview, look and view
// settings, the size of a shown unattended window, asynchronous commits and dabs (off in an
// unattended run without a live benchmark, else on unless VELLORAN_APP_ASYNC_COMMITS or
// VELLORAN_APP_ASYNC_DABS is "0"), the interactive flag, and shows it unless the run is a batch
// run without a live benchmark or a UI screenshot.
void configureWindow(RunWindow& window, const RunOptions& options, const RunClass& run);

} // namespace velloran::app
