/*
 * Linear searches through the "nodes" and "connections" arrays of graph JSON, where the first
 * match in array order wins and entries that are not objects are skipped.
 */
#include "graph/graphNodeLookups.h"

#include "graph/detail/jsonText.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// The graph's member when it is an array, else null.
const Json* arrayMember(const Json& graph, const char* key) {
    if (!graph.is_object())
        return nullptr;
    const auto it = graph.find(key);
    return it != graph.end() && it->is_array() ? &*it : nullptr;
}

} // namespace

// The result points into `graph`, so changing the node array can leave it dangling.
const Json* findGraphNode(const Json& graph, const std::string& name) {
    const Json* nodes = arrayMember(graph, "nodes");
    if (nodes == nullptr)
        return nullptr;
    // An empty `name` matches the first node object without a name.
    for (const Json& node : *nodes)
        if (node.is_object() && detail::jsonText(node, "name") == name)
            return &node;
    return nullptr;
}

std::string feedingNode(const Json& graph, const std::string& node, const std::string& input) {
    const Json* connections = arrayMember(graph, "connections");
    if (connections == nullptr)
        return {};
    for (const Json& connection : *connections)
        if (connection.is_object() && detail::jsonText(connection, "to") == node &&
            detail::jsonText(connection, "input") == input)
            return std::string(detail::jsonText(connection, "from"));
    // Callers cannot tell this from a matching connection that has no "from": both give empty
    // text.
    return {};
}

} // namespace velloran
