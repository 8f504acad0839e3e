#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace velloran {

// The graph text with every reference to the map `oldName` in the nodes' parameters renamed
// (Map names, HairColor "map", Interpolate "regionMap", "guide" and "colorSet" bindings, also in
// Compound definitions up to 16 deep). A text that is not a JSON object, or names nothing, comes
// back unchanged; otherwise the edited graph compactly. `changed` tells which.
std::string renameMapInGraph(const std::string& graphText, const std::string& oldName,
                             const std::string& newName, bool* changed = nullptr);

// The same walk over a parsed graph, edited in place; true when anything was renamed.
bool renameMapInGraphJson(nlohmann::json& graph, const std::string& oldName,
                          const std::string& newName, int depth);

} // namespace velloran
