#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace velloran::app {

// For each entry of paintableMaps(), in its order, the name of the graph object's first node of
// the entry's type; empty where the graph has none or that node's "name" is no text. Reads the
// object as it is: nothing is written out or parsed.
std::vector<std::string> paintableSettingNodes(const nlohmann::json& graph);

} // namespace velloran::app
