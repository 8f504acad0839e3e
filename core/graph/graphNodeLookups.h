#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// Lookups in graph JSON; a missing "name", "to", "input" or "from" reads as empty text.

// The first object of the graph's "nodes" named `name`; null when the graph is no object, has
// no "nodes" array or no node matches.
const nlohmann::ordered_json* findGraphNode(const nlohmann::ordered_json& graph,
                                            const std::string& name);

// The "from" of the first connection object into the node's `input`; empty when none.
std::string feedingNode(const nlohmann::ordered_json& graph, const std::string& node,
                        const std::string& input);

} // namespace velloran
