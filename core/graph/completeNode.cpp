/*
 * Completes graph nodes with the version and parameter defaults of their type, and holds the
 * whole-graph passes of GraphJson for completing, clearing layout and reconnecting. completeIn
 * handles one node and, for a Compound, reaches itself again through completeCompound and
 * completeDefinition, with the depth one higher for each inner graph. The catalogue is looked up
 * once by the entry point and passed down. normalizeGraphText chains parsing, completing and
 * writing.
 */
#include "graph/completeNode.h"

#include "graph/GraphJson.h"
#include "graph/configuredOperator.h"
#include "graph/describeNode.h"
#include "graph/operatorCatalogue.h"
#include "graph/operatorDescriptions.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

namespace velloran {

namespace {

using nlohmann::json;

// Inner graphs of Compounds are completed this deep, no deeper.
constexpr int kCompoundDepthLimit = 16;

void completeIn(json& node, int depth, const OperatorCatalogue& catalogue);

// The params a Script's script declares and the params lack, with their defaults; none when
// the script cannot be read.
json missingScriptParams(const json& node, const json& params) {
    json missing = json::object();
    try {
        // The operator gets only the definition, since the params it declares are wanted and not
        // the node's values.
        const std::unique_ptr<Operator> op =
            configuredOperator("Script", json{{"definition", nodeDefinition(node).dump()}}.dump());
        for (const ParamSpec& spec : op->extraParamSpecs())
            if (!params.contains(spec.name) && !missing.contains(spec.name))
                missing[spec.name] = json::parse(paramSpecJson(spec)).value("default", json());
    } catch (const std::exception&) {
        // A fresh object drops defaults gathered before the failure, so a script's params are
        // added all together or not at all.
        return json::object();
    }
    return missing;
}

// Completes the nodes of a definition's inner graph; false when it holds no graph object.
bool completeDefinition(json& definition, int depth, const OperatorCatalogue& catalogue) {
    if (!definition.is_object())
        return false;
    const auto graph = definition.find("graph");
    if (graph == definition.end() || !graph->is_object())
        return false;
    const auto nodes = graph->find("nodes");
    if (nodes != graph->end() && nodes->is_array())
        for (json& inner : *nodes)
            completeIn(inner, depth + 1, catalogue);
    // A graph without a node array still counts as a graph.
    return true;
}

void completeCompound(json& params, int depth, const OperatorCatalogue& catalogue) {
    json& definition = params["definition"];
    if (!definition.is_string()) {
        completeDefinition(definition, depth, catalogue);
        return;
    }
    // A definition stored as text is written back as text. One that does not parse, or holds no
    // graph object, keeps its exact text.
    json parsed = json::parse(definition.get_ref<const std::string&>(), nullptr, false);
    if (completeDefinition(parsed, depth, catalogue))
        definition = parsed.dump();
}

void completeIn(json& node, int depth, const OperatorCatalogue& catalogue) {
    if (!node.is_object())
        return;
    const std::string type = node.value("type", std::string());
    const auto known = catalogue.find(type);
    if (known == catalogue.end())
        return;
    const json& description = known->second;
    if (!node.contains("version"))
        node["version"] = description.value("version", 1);
    // operator[] adds a null member when "params" is missing; the test below turns that, or any
    // other non-object, into an empty object.
    json& params = node["params"];
    if (!params.is_object())
        params = json::object();
    if (const auto specs = description.find("params"); specs != description.end())
        for (const json& spec : *specs) {
            const std::string name = spec.value("name", std::string());
            if (!name.empty() && !params.contains(name))
                params[name] = spec.value("default", json());
        }
    // The update cannot overwrite a value, because missingScriptParams returns only names that
    // params lacks.
    if (type == "Script")
        params.update(missingScriptParams(node, params));
    // A Compound at depth 15 has its inner nodes completed at depth 16. A Compound among those
    // gets its own defaults, but its inner graph is left alone.
    if (type == "Compound" && depth < kCompoundDepthLimit)
        completeCompound(params, depth, catalogue);
}

} // namespace

void completeNode(json& node, int depth) { completeIn(node, depth, operatorCatalogue()); }

void GraphJson::completeNodes() {
    const OperatorCatalogue& catalogue = operatorCatalogue();
    for (json& node : nodes())
        completeIn(node, 0, catalogue);
}

void GraphJson::tidyLayout() {
    for (json& node : nodes())
        if (node.is_object())
            node.erase("ui");
}

void GraphJson::reconnectAll() {
    // This must be a copy, since the list is emptied before the connections are added again one by
    // one in their old order.
    const json previous = connectionsView();
    connections() = json::array();
    for (const json& connection : previous)
        connectInput(connection.value("from", std::string()), connection.value("to", std::string()),
                     connection.value("input", std::string()),
                     connection.value("output", std::string()));
}

std::string normalizeGraphText(const std::string& text) {
    GraphJson graph = parseGraphJson(text);
    graph.completeNodes();
    return graph.text();
}

} // namespace velloran
