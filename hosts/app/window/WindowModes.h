#pragma once

#include <QString>

namespace velloran::app {

// The window-wide states a part may put the window in: its mode, its rails' labels and whether
// a question may wait for a user. The main window gives one; tests give their own.
// User-interface thread only.
class WindowModes {
public:
    virtual ~WindowModes() = default;

    // "groom", "look", "cards" or "export" (any case); false, reporting it, for another name.
    virtual bool showMode(const QString& name) = 0;
    // Pins the rails' labels (or lets them show only under the mouse); `persist` stores it.
    virtual void setRailLabels(bool pinned, bool persist) = 0;
    virtual void setInteractive(bool on) = 0;
};

} // namespace velloran::app
