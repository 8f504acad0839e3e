/*
 * Walks graph JSON depth first, handing node objects to a callback that may edit them, and
 * descends through Compounds into their definition graphs.
 */
#include "graph/forEachGraphNode.h"

#include "graph/detail/compoundExposure.h"
#include "graph/detail/jsonText.h"

#include <nlohmann/json.hpp>

namespace velloran {

void forEachGraphNode(nlohmann::ordered_json& graph,
                      const std::function<void(nlohmann::ordered_json&)>& visit, int depth) {
    if (!graph.is_object())
        return;
    const auto nodes = graph.find("nodes");
    if (nodes == graph.end() || !nodes->is_array())
        return;
    for (nlohmann::ordered_json& node : *nodes) {
        if (!node.is_object())
            continue;
        // The loop is iterating over this array, so visit may change the node but must not add or
        // remove siblings.
        visit(node);
        // Read after visit, so a type the callback has just changed decides whether the walk
        // descends.
        if (detail::jsonText(node, "type") != "Compound" || depth > 16)
            continue;
        if (nlohmann::ordered_json* inner = detail::definitionGraph(node))
            forEachGraphNode(*inner, visit, depth + 1);
    }
}

} // namespace velloran
