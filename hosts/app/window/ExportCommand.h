#pragma once

#include <QString>

namespace velloran::app {

class LongCommandHost;
struct ExportOptions;
struct ExportOutcome;
struct WindowViews;

// The window's export: the Export panel's button and file choice, and the command line's
// export, run as a long command. It reaches the window through its host. User-interface
// thread only.
class ExportCommand {
public:
    ExportCommand(LongCommandHost& host, WindowViews& views) : host_(host), views_(views) {}

    // Writes the open groom as the target (a key of the Export panel's table, in any case) to
    // the path under the busy guard, the panel showing the progress and its button cancelling;
    // the options pass on untouched. False when refused, failed or stopped.
    bool exportTo(const QString& target, const QString& path, const ExportOptions& options);
    // The Export panel's button: its target, path and options. Nothing without a groom or
    // while the panel exports.
    void run();
    // Asks for the Export panel's output path; a cancel keeps the old one.
    void chooseExportFile();

private:
    void endPanelBusy();
    // The end of an export either way: the panel, the status line and a refresh.
    bool finish(int index, const QString& path, const ExportOutcome& outcome);

    LongCommandHost& host_;
    WindowViews& views_;
};

} // namespace velloran::app
