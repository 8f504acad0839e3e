#pragma once

#include <cstdint>
#include <string>

namespace velloran {

struct GraphDocument;

// The id of the named node when its first output carries strands; 0 for an empty name, a
// name the graph does not hold or a node with another output.
uint32_t viewedStrandsNode(const GraphDocument& graph, const std::string& name);

} // namespace velloran
