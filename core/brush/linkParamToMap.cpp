/*
 * Rewrites a node graph's JSON text so that one node parameter reads a map. The named node is
 * looked up in the parsed graph, a reference object replaces the parameter's value, wires into
 * that input are erased and the graph is dumped again. The upper end of the reference's range
 * comes from a normalised copy that is only read.
 */
#include "brush/linkParamToMap.h"

#include "brush/graphJsonObject.h"
#include "graph/completeNode.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace velloran {

using nlohmann::json;

namespace {

// The parameter's number in the normalised graph (the last node of that name holding one), so
// white paints the node's own value; 1 when there is none or normalising fails.
double paramMaximum(const json& graph, const std::string& node, const std::string& param) {
    double maximum = 1.0;
    try {
        // Parsing with exceptions off turns bad JSON into a discarded value, which fails
        // is_object(); the catch below covers what the normalising or the dump may throw.
        const json normal = json::parse(normalizeGraphText(graph.dump()), nullptr, false);
        if (!normal.is_object() || !normal.contains("nodes") || !normal["nodes"].is_array())
            return maximum;
        for (const json& n : normal["nodes"]) {
            if (!n.is_object() || !detail::hasTextMember(n, "name", node))
                continue;
            const auto params = n.find("params");
            if (params == n.end() || !params->is_object())
                continue;
            const auto value = params->find(param);
            // The loop runs on after a hit, which lets the last match win. A parameter holding an
            // object instead of a number leaves the maximum as it was.
            if (value != params->end() && value->is_number())
                maximum = value->get<double>();
        }
    } catch (const std::exception&) {
        return 1.0;
    }
    return maximum;
}

json mapReference(const ScalpMaps& maps, const std::string& mapName, const std::string& kind,
                  double maximum) {
    if (kind == "guides")
        return {{"guide", mapName}, {"max", maximum}, {"min", 0.0}};
    // Only this kind looks the name up in the maps; a guide or color set name is written into the
    // reference as given.
    if (kind == "texture") {
        const auto map = maps.find(mapName);
        if (map == maps.end() || map->second.kind != "texture")
            throw std::runtime_error("the groom has no texture map named " + mapName);
        return {{"component", "r"}, {"max", maximum}, {"min", 0}, {"texture", map->second.texture}};
    }
    return {{"colorSet", mapName}, {"component", "r"}, {"max", maximum}, {"min", 0.0}};
}

} // namespace

std::string linkParamToMap(const std::string& graphText, const ScalpMaps& maps,
                           const std::string& node, const std::string& param,
                           const std::string& mapName, const std::string& kind) {
    json graph = graphJsonObject(graphText);
    json& target = nodeNamed(graph, node);
    // Must run before the parameter is replaced below, because paramMaximum looks for the old
    // number in this same graph.
    json reference = mapReference(maps, mapName, kind, paramMaximum(graph, node, param));
    if (!target.contains("params") || !target["params"].is_object())
        target["params"] = json::object();
    target["params"][param] = std::move(reference);
    if (graph.contains("connections") && graph["connections"].is_array()) {
        json& connections = graph["connections"];
        // erase returns the iterator after the removed wire, so only the else branch steps
        // forward; stepping in both would skip the wire behind each removed one.
        for (auto wire = connections.begin(); wire != connections.end();)
            if (wire->is_object() && detail::hasTextMember(*wire, "to", node) &&
                detail::hasTextMember(*wire, "input", param))
                wire = connections.erase(wire);
            else
                ++wire;
    }
    return graph.dump();
}

} // namespace velloran
