/*
 * Works out which map a node parameter reads, or why it cannot be painted. paintTarget tries the
 * wires first, through wiredTarget, and falls back to the parameter's own value, through
 * referenceTarget. Both use mapKind to learn whether a map name exists. A failure travels as text
 * in reason until paintableMapFor turns it into an exception.
 */
#include "brush/paintTarget.h"

#include "brush/graphJsonObject.h"
#include "guides/GuideHierarchy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace velloran {

using nlohmann::json;

// A scalp map hides a guide attribute of the same name. The binary search relies on
// attributeNames() being sorted.
std::string mapKind(const ScalpMaps& maps, const GuideHierarchy* hierarchy,
                    const std::string& name) {
    if (const auto map = maps.find(name); map != maps.end())
        return map->second.kind;
    if (hierarchy != nullptr) {
        const std::vector<std::string> names = hierarchy->attributeNames();
        if (std::binary_search(names.begin(), names.end(), name))
            return "guides";
    }
    return {};
}

namespace {

// The target of a wire from `source`, or nothing when the graph has no node of that name.
bool wiredTarget(const json& graph, const std::string& source, const ScalpMaps& maps,
                 const GuideHierarchy* hierarchy, PaintTarget& target) {
    // False is returned before target is touched, so the caller can go on to its next wire with
    // target still empty. True means that this wire settles the answer, even when the answer is a
    // reason.
    const json* from = findNode(graph, "name", source);
    if (from == nullptr)
        return false;
    if (!detail::hasTextMember(*from, "type", "Map")) {
        target.reason = "is driven by " + source + ": disconnect it to paint it";
        return true;
    }
    const auto params = from->find("params");
    // A Map node without a string name in its params counts as reading the map "mask".
    const bool named = params != from->end() && params->is_object() && params->contains("name") &&
                       (*params)["name"].is_string();
    target.mapName = named ? (*params)["name"].get<std::string>() : "mask";
    target.kind = mapKind(maps, hierarchy, target.mapName);
    if (target.kind.empty())
        target.reason = "reads " + target.mapName + ", which is no map of the groom";
    return true;
}

// Keys are tried in a fixed order, so a value with both colorSet and guide resolves by colorSet. A
// key that holds something other than a string is passed over.
PaintTarget referenceTarget(const json& value, const ScalpMaps& maps,
                            const GuideHierarchy* hierarchy) {
    PaintTarget target;
    for (const char* key : {"colorSet", "guide"}) {
        const auto member = value.find(key);
        if (member == value.end() || !member->is_string())
            continue;
        target.mapName = member->get<std::string>();
        // A guide reference gets the kind "guides" without a lookup, so the hierarchy is not
        // consulted and no reason is set.
        target.kind =
            std::string(key) == "guide" ? "guides" : mapKind(maps, hierarchy, target.mapName);
        if (target.kind.empty())
            target.reason =
                "reads the color set " + target.mapName + ", which is no map of the groom";
        return target;
    }
    const auto texture = value.find("texture");
    if (texture != value.end() && texture->is_string()) {
        const std::string& path = texture->get_ref<const std::string&>();
        // The path must match exactly. When several texture maps share one image, the first in
        // iteration order is taken.
        for (const auto& [name, map] : maps)
            if (map.kind == "texture" && map.texture == path) {
                target.mapName = name;
                target.kind = "texture";
                return target;
            }
        target.reason = "reads the image " + path + ", which is no map of the groom";
        return target;
    }
    target.reason = "is driven by an expression or a channel";
    return target;
}

} // namespace

// The first wire into param whose source node exists decides, and the value underneath is then
// ignored. A wire from a name that the graph lacks is skipped, so the value can still count.
PaintTarget paintTarget(const json& graph, const json& node, const ScalpMaps& maps,
                        const GuideHierarchy* hierarchy, const std::string& param) {
    const std::string name = detail::textMemberOrEmpty(node, "name");
    PaintTarget target;
    if (const auto connections = graph.find("connections");
        connections != graph.end() && connections->is_array())
        for (const json& wire : *connections)
            if (wire.is_object() && detail::hasTextMember(wire, "to", name) &&
                detail::hasTextMember(wire, "input", param) &&
                wiredTarget(graph, detail::textMemberOrEmpty(wire, "from"), maps, hierarchy,
                            target))
                return target;
    const auto params = node.find("params");
    if (params == node.end() || !params->is_object())
        return target;
    // A number, string or array is a plain value here, as is a missing one, and gives the empty
    // target.
    const auto value = params->find(param);
    if (value == params->end() || !value->is_object())
        return target;
    return referenceTarget(*value, maps, hierarchy);
}

std::pair<std::string, std::string> paintableMapFor(const std::string& graphText,
                                                    const ScalpMaps& maps,
                                                    const GuideHierarchy* hierarchy,
                                                    const std::string& node,
                                                    const std::string& param) {
    const json graph = graphJsonObject(graphText);
    PaintTarget target = paintTarget(graph, nodeNamed(graph, node), maps, hierarchy, param);
    // The reasons are worded to follow the parameter's name, as in "Curl1.affect is driven by
    // Noise1: disconnect it to paint it".
    if (!target.reason.empty())
        throw std::runtime_error(node + "." + param + " " + target.reason);
    return {std::move(target.mapName), std::move(target.kind)};
}

} // namespace velloran
