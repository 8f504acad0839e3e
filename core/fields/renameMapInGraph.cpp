/*
 * Parses a graph, walks its nodes and swaps one map name for another wherever a node parameter
 * refers to it. The text entry point calls the JSON walk, which visits each node; a node holding a
 * Compound definition calls the walk again one level deeper. Edits happen in place, and the
 * changed flags travel back up to decide whether the graph is written out anew or the caller's
 * text returned as it was.
 */
#include "fields/renameMapInGraph.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

constexpr int maxCompoundDepth = 16;

bool renameText(nlohmann::json& object, const char* member, const std::string& oldName,
                const std::string& newName) {
    const auto it = object.find(member);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>() != oldName)
        return false;
    *it = newName;
    return true;
}

bool renameInNode(nlohmann::json& node, const std::string& oldName, const std::string& newName,
                  int depth) {
    std::string type;
    if (const auto it = node.find("type"); it != node.end() && it->is_string())
        type = it->get<std::string>();
    auto paramsIt = node.find("params");
    if (paramsIt == node.end() || !paramsIt->is_object()) {
        // A Map node without parameters counts as reading "mask", so only a rename of "mask"
        // concerns it. The object is created here so that the new name can be written down;
        // otherwise the node would go on meaning "mask".
        if (type != "Map" || oldName != "mask")
            return false;
        node["params"] = nlohmann::json::object();
        // Looked up again because the earlier iterator may be the end iterator, which must not be
        // dereferenced.
        paramsIt = node.find("params");
    }
    nlohmann::json& params = *paramsIt;
    bool changed = false;
    if (type == "Map") {
        const auto name = params.find("name");
        const bool isOld =
            name == params.end()
                ? oldName == "mask"
                : name->is_string() && name->get_ref<const std::string&>() == oldName;
        if (isOld) {
            params["name"] = newName;
            changed = true;
        }
    }
    if (type == "HairColor")
        changed |= renameText(params, "map", oldName, newName);
    if (type == "Interpolate")
        changed |= renameText(params, "regionMap", oldName, newName);
    for (auto& [name, value] : params.items()) {
        if (!value.is_object())
            continue;
        // Definitions are entered from depths 0 to 15, which bounds the recursion.
        if (name == "definition" && type == "Compound" && depth < maxCompoundDepth) {
            if (const auto inner = value.find("graph"); inner != value.end() && inner->is_object())
                changed |= renameMapInGraphJson(*inner, oldName, newName, depth + 1);
            continue;
        }
        changed |= renameText(value, "guide", oldName, newName);
        changed |= renameText(value, "colorSet", oldName, newName);
    }
    return changed;
}

} // namespace

bool renameMapInGraphJson(nlohmann::json& graph, const std::string& oldName,
                          const std::string& newName, int depth) {
    const auto nodes = graph.find("nodes");
    if (nodes == graph.end() || !nodes->is_array())
        return false;
    bool changed = false;
    for (nlohmann::json& node : *nodes)
        if (node.is_object())
            changed |= renameInNode(node, oldName, newName, depth);
    return changed;
}

std::string renameMapInGraph(const std::string& graphText, const std::string& oldName,
                             const std::string& newName, bool* changed) {
    if (changed != nullptr)
        *changed = false;
    // With exceptions off, malformed text yields a discarded value, which is no object and so
    // takes the early return.
    nlohmann::json graph = nlohmann::json::parse(graphText, nullptr, false);
    if (!graph.is_object() || oldName == newName)
        return graphText;
    if (!renameMapInGraphJson(graph, oldName, newName, 0))
        return graphText;
    if (changed != nullptr)
        *changed = true;
    return graph.dump();
}

} // namespace velloran
