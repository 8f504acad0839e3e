#pragma once

#include <QString>

namespace velloran::app {

class MainWindow;

// Named interface states for the menus and screenshot runs: a side panel, a look tab, the
// rails' hover, a prompt, painting a parameter's map. Names in any case; false, reporting it,
// for an unknown one. Part of the window, which it reaches whole. User-interface thread only.
class InterfaceStates {
public:
    explicit InterfaceStates(MainWindow& window) : window_(window) {}

    // Makes the parameter read a painted map (of the kind) when it reads none, then paints it.
    bool paintParam(const QString& node, const QString& param, const QString& kind);
    // Named interface states for menus and screenshot runs; names in any case, false,
    // reporting it, for an unknown one.
    bool showSidePanel(const QString& name);
    // "material", "lighting" or "render", optionally followed by ",more" (expanded).
    bool showLookTab(const QString& text);
    bool showHover(const QString& state);
    bool showPrompt(const QString& kind);

private:
    MainWindow& window_;
};

} // namespace velloran::app
