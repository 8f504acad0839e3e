#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>

namespace velloran {

// Calls visit on every node object of the graph (nodes in order, each Compound before the nodes
// of its definition) and of the definition graphs of its Compounds, entered from Compounds at
// depth 16 or less (the top graph is depth 0). Does nothing for a value that is not a graph.
void forEachGraphNode(nlohmann::ordered_json& graph,
                      const std::function<void(nlohmann::ordered_json&)>& visit, int depth = 0);

} // namespace velloran
