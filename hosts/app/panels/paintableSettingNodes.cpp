/*
 * Looks up, for each paintable map, the graph node that carries its setting.
 */
#include "app/panels/paintableSettingNodes.h"

#include "brush/graphJsonObject.h"
#include "brush/paintableMaps.h"

#include <nlohmann/json.hpp>

namespace velloran::app {

std::vector<std::string> paintableSettingNodes(const nlohmann::json& graph) {
    std::vector<std::string> nodes;
    nodes.reserve(paintableMaps().size());
    for (const PaintableMap& map : paintableMaps()) {
        const nlohmann::json* node = findNode(graph, "type", map.nodeType);
        // A missing node still adds an empty string, so that index i here keeps belonging to entry
        // i of paintableMaps().
        nodes.push_back(node ? velloran::detail::textMemberOrEmpty(*node, "name") : std::string());
    }
    return nodes;
}

} // namespace velloran::app
