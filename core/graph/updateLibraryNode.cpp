#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/completeNode.h"
#include "graph/describeNode.h"
#include "graph/libraryReference.h"
#include "graph/operatorCatalogue.h"

#include <nlohmann/json.hpp>

#include <set>

namespace velloran {

namespace {

using nlohmann::json;

bool isCompoundOrScript(const std::string& type) { return type == "Compound" || type == "Script"; }

// The params a definition declares, by which a node stores their values: a script's own params,
// or a Compound's exposed names.
std::set<std::string> declaredParamNames(const json& definition) {
    std::set<std::string> names;
    if (definition.contains("script")) {
        for (const json& param : definition.value("params", json::array())) {
            if (!param.is_object())
                continue;
            const auto name = param.find("name");
            if (name != param.end() && name->is_string())
                names.insert(name->get<std::string>());
        }
        return names;
    }
    const json expose = definition.value("expose", json::object());
    if (expose.is_object())
        for (const auto& member : expose.items())
            names.insert(member.key());
    return names;
}

// The entry's definition completed as a node of that type would be.
json completedDefinition(const LibraryNode& entry, std::optional<double> scale,
                         const std::string& type) {
    json scratch = {
        {"type", type},
        {"params",
         {{"definition", json::parse(libraryNodeToGraphNode(entry, scale)).at("definition")}}}};
    completeNode(scratch, 0);
    return scratch.at("params").at("definition");
}

} // namespace

bool GraphJson::updateLibraryNode(const std::string& name, std::optional<double> scale,
                                  const std::string& id) {
    json& node = findNode(name);
    const json oldDefinition = nodeDefinition(node);
    const std::string oldType = node.value("type", std::string());
    if (!isCompoundOrScript(oldType))
        throw GraphError(name + " is not a Compound or a Script node");
    const std::string currentId =
        oldDefinition.contains("vlnode") ? oldDefinition.value("id", std::string()) : std::string();
    const std::string libraryId = id.empty() ? currentId : id;
    if (libraryId.empty())
        throw GraphError(name + " is not a library node");
    const std::optional<LibraryNode> entry = findLibraryNode(libraryId);
    if (!entry)
        throw GraphError("no library node " + quoted(libraryId) + " in the node folders");

    const std::string newType = entry->kind == "script" ? "Script" : "Compound";
    json newDefinition = completedDefinition(*entry, scale, newType);
    if (newDefinition == oldDefinition && newType == oldType)
        return false;

    node["type"] = newType;
    const std::set<std::string> newNames = declaredParamNames(newDefinition);
    for (const std::string& dropped : declaredParamNames(oldDefinition))
        if (newNames.count(dropped) == 0)
            node["params"].erase(dropped);
    node["params"]["definition"] = std::move(newDefinition);
    if (const auto paramInputs = node.find("paramInputs");
        paramInputs != node.end() && paramInputs->is_array()) {
        json kept = json::array();
        for (const json& param : *paramInputs)
            if (param.is_string() && newNames.count(param.get<std::string>()) > 0)
                kept.push_back(param);
        *paramInputs = std::move(kept);
    }

    const json description = describeNode(node);
    std::set<std::string> inputs;
    for (const json& input : description.at("inputs"))
        inputs.insert(input.value("name", std::string()));
    json kept = json::array();
    for (const json& connection : connectionsView())
        if (connection.value("to", std::string()) != name ||
            inputs.count(connection.value("input", std::string())) > 0)
            kept.push_back(connection);
    connections() = std::move(kept);
    return true;
}

bool GraphJson::upgradeNode(const std::string& name) {
    json& node = findNode(name);
    const json& description = operatorDescription(node.value("type", std::string()));
    const int64_t latest = description.value("version", int64_t{1});
    if (velloran::nodeVersion(node, description) >= latest)
        return false;
    node["version"] = latest;
    completeNode(node, 0);
    return true;
}

} // namespace velloran
