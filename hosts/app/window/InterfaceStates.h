#pragma once

#include <QString>

namespace velloran::app {

class GroomFiles;
class LongCommandHost;
class WindowHelp;
class WindowModes;
class WindowRefreshes;
struct WindowViews;

// Named interface states for the menus and screenshot runs: a side panel, a look tab, the
// rails' hover, a prompt, painting a parameter's map. Names in any case; false, reporting it,
// for an unknown one. It reaches the window through its host. User-interface thread only.
class InterfaceStates {
public:
    InterfaceStates(LongCommandHost& host, WindowRefreshes& refreshes, WindowModes& modes,
                    WindowViews& views, GroomFiles& files, WindowHelp& help)
        : host_(host), refreshes_(refreshes), modes_(modes), views_(views), files_(files),
          help_(help) {}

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
    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    WindowModes& modes_;
    WindowViews& views_;
    GroomFiles& files_;
    WindowHelp& help_;
};

} // namespace velloran::app
