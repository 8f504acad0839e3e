#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran::app {

// For a Scatter or Resample node of the graph JSON, the text telling what sets the strand
// resolution of its branch in the viewport (Graph::resolutionNote); empty for other nodes,
// for a name the graph lacks and for a graph that cannot be built, whose errors are dropped.
std::string resolutionNoteOf(const nlohmann::json& graph, const std::string& node);

} // namespace velloran::app
