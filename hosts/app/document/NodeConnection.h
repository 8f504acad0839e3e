#pragma once

#include <string>

namespace velloran::app {

// One connection of the graph as four texts; a member missing from the connection object, or
// of another JSON type, reads as empty (an empty output is the source's first).
struct NodeConnection {
    std::string from;
    std::string output;
    std::string to;
    std::string input;

    bool operator==(const NodeConnection&) const = default;
};

} // namespace velloran::app
