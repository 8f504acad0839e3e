#pragma once

#include <string>

namespace velloran::app {

// One row of the document's node list; a member missing from the node object, or of another
// JSON type, reads as its default.
struct NodeSummary {
    std::string name;
    std::string type;
    bool bypass = false;
    std::string evaluation = "always";

    bool operator==(const NodeSummary&) const = default;
};

} // namespace velloran::app
