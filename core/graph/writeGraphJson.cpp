#include "graph/writeGraphJson.h"

#include "graph/ParamValueJson.h"
#include "strands/SchemaVersion.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace velloran {

namespace {

using nlohmann::json;

// A Compound's or Script's definition inline where it is JSON, else as the text.
json definitionJson(const std::string& text) {
    json parsed = json::parse(text, nullptr, false);
    return parsed.is_discarded() ? json(text) : parsed;
}

json paramsJson(const Graph& graph, uint32_t id, const std::string& type) {
    const bool holdsDefinition = type == "Compound" || type == "Script";
    json params = json::object();
    for (const auto& [name, value] : graph.paramsToSave(id).values) {
        const std::string* text = std::get_if<std::string>(&value);
        params[name] = holdsDefinition && text && name == "definition" ? definitionJson(*text)
                                                                       : writeParamValue(value);
    }
    return params;
}

json controlsJson(const std::map<std::string, std::vector<std::string>>& controls) {
    json object = json::object();
    for (const auto& [param, names] : controls)
        object[param] = names.size() == 1 ? json(names.front()) : json(names);
    return object;
}

// The first name of every id, as GraphDocument::nodeName gives it, without a walk per lookup.
std::unordered_map<uint32_t, const std::string*> namesById(const GraphDocument& document) {
    std::unordered_map<uint32_t, const std::string*> names;
    for (const auto& [name, id] : document.nodeIds)
        names.emplace(id, &name);
    return names;
}

} // namespace

std::string writeGraphJson(const GraphDocument& document) {
    const Graph& graph = document.graph;
    const auto names = namesById(document);
    const auto nameOf = [&](uint32_t id) {
        const auto it = names.find(id);
        return it == names.end() ? std::string() : *it->second;
    };

    json nodes = json::array();
    json connections = json::array();
    for (const auto& [name, id] : document.nodeIds) {
        const GraphNode& node = graph.nodeConst(id);
        const Operator& op = *node.op;
        const std::string type = op.typeName();
        json object = {{"name", name},
                       {"type", type},
                       {"version", op.version()},
                       {"params", paramsJson(graph, id, type)}};
        if (!node.exposedParams.empty())
            object["paramInputs"] = node.exposedParams;
        if (!node.paramControls.empty())
            object["paramControls"] = controlsJson(node.paramControls);
        if (node.bypass)
            object["bypass"] = true;
        if (node.evaluation != EvaluationMode::always)
            object["evaluation"] = evaluationModeName(node.evaluation);
        if (const auto position = document.positions.find(name);
            position != document.positions.end())
            object["ui"] = json{{"x", position->second.x}, {"y", position->second.y}};
        nodes.push_back(std::move(object));

        const std::vector<Port> ports = graph.nodeInputs(id);
        for (std::size_t slot = 0; slot < ports.size(); ++slot) {
            uint32_t source = 0;
            uint64_t output = 0;
            if (!graph.inputSource(id, slot, &source, &output))
                continue;
            json connection = {{"from", nameOf(source)}, {"to", name}, {"input", ports[slot].name}};
            if (output != 0)
                connection["output"] = graph.nodeOperatorConst(source).outputs().at(output).name;
            connections.push_back(std::move(connection));
        }
    }

    json out = {{"version", schemaVersion(SchemaKind::graph)},
                {"nodes", std::move(nodes)},
                {"connections", std::move(connections)},
                {"output", nameOf(document.output)}};
    if (!document.backdrops.empty()) {
        json backdrops = json::parse(document.backdrops, nullptr, false);
        if (backdrops.is_array())
            out["backdrops"] = std::move(backdrops);
    }
    return out.dump(2, ' ', false, json::error_handler_t::strict);
}

} // namespace velloran
