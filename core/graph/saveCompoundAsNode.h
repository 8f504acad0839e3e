#pragma once

#include <optional>
#include <string>

namespace velloran {

// The node file text (indented by 2 spaces) of the graph's Compound node `nodeName`: the
// header's fields (falling back to the library node it came from, then to names derived from
// the node), its exposed params with their current values baked into the saved subgraph, and
// `size` when above 0. The header is the save dialog's JSON object (empty text: none). Throws
// GraphError with the first problem, parseNodeFile's messages included.
std::string saveCompoundAsNode(const std::string& graphText, const std::string& nodeName,
                               const std::string& headerText, std::optional<double> size);

} // namespace velloran
