#pragma once

#include <QStringList>

#include <functional>
#include <memory>

namespace velloran::app {

class RunOutput;
class RunWindow;

// Builds the run's one window; called once, after the theme is applied.
using MakeRunWindow = std::function<std::unique_ptr<RunWindow>()>;

// A whole run in the application object that exists: the Alembic operators registered, the
// command line read (the program first), the run classified, the log (interactive runs) and the
// theme set up, the window built, configured and driven through the scripted steps, then the
// event loop or the unattended ending. Returns the exit code 0, 1 or 2, the window destroyed.
int runVelloran(const QStringList& arguments, const MakeRunWindow& makeWindow,
                const RunOutput& output);

} // namespace velloran::app
