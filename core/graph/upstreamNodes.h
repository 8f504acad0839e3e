#pragma once

#include <nlohmann/json_fwd.hpp>

#include <set>
#include <string>

namespace velloran {

// Every node from which a chain of the graph document's "connections" leads to the node, in byte
// order; the node itself only when a cycle leads back to it. Does not check that the node
// exists. A connection that is not an object makes the JSON library throw.
std::set<std::string> upstreamNodes(const nlohmann::json& graph, const std::string& name);

// Whether `candidate` is among upstreamNodes of the node, stopping as soon as it is met.
bool isUpstreamOf(const nlohmann::json& graph, const std::string& candidate,
                  const std::string& name);

} // namespace velloran
