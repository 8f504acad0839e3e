#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace velloran {

// The source of a look: walking up "strands" inputs from `start`, the first node whose type has
// the role "source" or "grow"; else the node where the walk stops (no such node, nothing feeds
// its strands, or 4096 steps).
std::string lookSourceNode(const nlohmann::ordered_json& graph, const std::string& start);

// The target graph text with the look of a preset (the nodes between its source and its
// Output, fitted to the target size) inserted as one Compound after the anchor (empty or the
// Output: the node feeding the target's Output), the anchor's strands consumers moved onto it,
// nodes right of the anchor shifted to make room, and some inner params exposed. The Compound's
// name is nameBase ("look" when empty) made unique, stored in *createdName when given. Throws
// std::runtime_error with the reason when the preset has no look or the graph no place for it,
// and passes the graph model's errors through; the caller's text is never changed.
std::string insertPresetGraph(const std::string& graphText, const std::string& presetText,
                              std::optional<double> targetSize, const std::string& anchor,
                              const std::string& nameBase, std::string* createdName = nullptr);

} // namespace velloran
