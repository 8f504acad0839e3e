#pragma once

#include <QString>

namespace velloran::app {

class MainWindow;

// The command line's edits and views of the node graph: a parameter, a bypass, the selected
// node and the add-node search. Part of the window, which it reaches whole. User-interface
// thread only.
class GraphCommands {
public:
    explicit GraphCommands(MainWindow& window) : window_(window) {}

    // "node.param=value", the value read as JSON, else taken as text.
    bool setParam(const QString& text);
    bool setBypass(const QString& node);
    // Exact names; shows the editor first when hidden.
    bool selectNode(const QString& node);
    // Shows the editor with its add-node popup searching for the text.
    bool showSearch(const QString& text);

private:
    MainWindow& window_;
};

} // namespace velloran::app
