#pragma once

#include <QString>

namespace velloran::app {

class LongCommandHost;
class WindowRefreshes;
struct WindowViews;

// The command line's edits and views of the node graph: a parameter, a bypass, the selected
// node and the add-node search. It reaches the window through its host. User-interface
// thread only.
class GraphCommands {
public:
    GraphCommands(LongCommandHost& host, WindowRefreshes& refreshes, WindowViews& views)
        : host_(host), refreshes_(refreshes), views_(views) {}

    // "node.param=value", the value read as JSON, else taken as text.
    bool setParam(const QString& text);
    bool setBypass(const QString& node);
    // Exact names; shows the editor first when hidden.
    bool selectNode(const QString& node);
    // Shows the editor with its add-node popup searching for the text.
    bool showSearch(const QString& text);

private:
    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    WindowViews& views_;
};

} // namespace velloran::app
