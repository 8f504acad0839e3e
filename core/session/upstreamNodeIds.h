#pragma once

#include <cstdint>
#include <set>

namespace velloran {

class Graph;

// The node and every node upstream of it, each visited once whatever the graph's shape (an
// explicit stack, no recursion). Empty for an id that is not a node.
std::set<uint32_t> upstreamNodeIds(const Graph& graph, uint32_t id);

} // namespace velloran
