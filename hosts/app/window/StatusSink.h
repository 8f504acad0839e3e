#pragma once

#include <QString>

namespace velloran::app {

// Where a window's part says what happened: the status line, and for a problem a message a user
// may be shown. The main window gives one; tests give their own that record.
class StatusSink {
public:
    virtual ~StatusSink() = default;

    virtual void note(const QString& text) = 0;
    // `show`: also in a dialog when the run is interactive.
    virtual void report(const QString& text, bool show) = 0;
    // Notes the text and lets the window paint it while a command holds this thread.
    virtual void yieldStatus(const QString& text) = 0;
};

} // namespace velloran::app
