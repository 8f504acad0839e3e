/*
 * Turns a definition text into an inner graph and the tables a Compound needs around it. The graph
 * is built first, since the output port, the exposed parameters and the list of outside inputs are
 * all looked up in it. Faults in the graph or the exposed parameters throw, while the optional
 * display overrides are read leniently from the same text.
 */
#include "operators/CompoundDefinition.h"

#include "graph/GraphError.h"
#include "graph/NodeDefinition.h"
#include "graph/readGraphJson.h"
#include "operators/InputOp.h"

#include <nlohmann/json.hpp>

#include <set>
#include <variant>

namespace velloran {

namespace {

using nlohmann::json;

// A target is split at its first dot: "comb.amount" gives node "comb" and param "amount", and
// "a.b.c" gives "a" and "b.c". A target without a dot throws.
void readExposed(CompoundDefinition& definition, const std::string& text) {
    for (const auto& [name, target] : readExposedParams(text)) {
        const std::size_t dot = target.find('.');
        if (dot == std::string::npos)
            throw GraphError("exposed param '" + name + "' must name node.param");
        CompoundDefinition::ExposedParam exposed{target.substr(0, dot), target.substr(dot + 1)};
        // Only the node must exist: a param name it lacks merely offers no param.
        definition.graph.nodeId(exposed.node);
        definition.exposed.emplace(name, std::move(exposed));
    }
}

// The named inputs the inner nodes read from outside; true in *readsMaps when some inner param
// is bound to a painted map.
std::set<std::string> namedInputsRead(const Graph& graph, bool* readsMaps) {
    std::set<std::string> names;
    for (const auto& [id, node] : graph.nodes) {
        // Names the Compound publishes itself are left out, as they are not read from outside.
        for (const std::string& name : node.op->graphInputsRead())
            if (!isCompoundInputName(name))
                names.insert(name);
        for (const auto& [param, value] : node.op->params().values)
            if (std::holds_alternative<MapRef>(value))
                *readsMaps = true;
    }
    return names;
}

// A missing key or a value that is not a number leaves the optional as it was, so no limit is
// overridden.
void readOptionalNumber(const json& element, const char* key, std::optional<double>& number) {
    const auto found = element.find(key);
    if (found != element.end() && found->is_number())
        number = found->get<double>();
}

// A library node file's "params": help texts and limits of exposed params. Never fails: what is
// not of the expected shape is skipped.
std::map<std::string, CompoundDefinition::ParamOverride> readOverrides(const std::string& text) {
    std::map<std::string, CompoundDefinition::ParamOverride> overrides;
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // ends in the empty result.
    const json definition = json::parse(text, nullptr, false);
    if (!definition.is_object() || !definition.contains("vlnode"))
        return overrides;
    const auto params = definition.find("params");
    if (params == definition.end() || !params->is_array())
        return overrides;
    for (const json& element : *params) {
        if (!element.is_object())
            continue;
        const auto name = element.find("name");
        if (name == element.end() || !name->is_string())
            continue;
        // The entry is made even if the element has nothing but a name. A repeated name reuses it:
        // a later element replaces just the fields it gives.
        CompoundDefinition::ParamOverride& entry = overrides[name->get<std::string>()];
        if (const auto description = element.find("description");
            description != element.end() && description->is_string())
            entry.description = description->get<std::string>();
        readOptionalNumber(element, "min", entry.min);
        readOptionalNumber(element, "max", entry.max);
        readOptionalNumber(element, "softMin", entry.softMin);
        readOptionalNumber(element, "softMax", entry.softMax);
    }
    return overrides;
}

} // namespace

std::shared_ptr<CompoundDefinition> parseCompoundDefinition(const std::string& text) {
    const std::string graphText = definitionGraph(text);
    auto definition = std::make_shared<CompoundDefinition>();
    definition->graph = parseGraphDocument(graphText);
    definition->inputs = readDefinitionInputs(text);
    Graph& graph = definition->graph.graph;
    // The port is taken from the operator of the inner output node, so the graph must be parsed by
    // now; an unknown output node throws here.
    definition->output = graph.nodeOperatorConst(definition->graph.output).output();
    readExposed(*definition, text);

    bool readsMaps = false;
    std::set<std::string> names = namedInputsRead(graph, &readsMaps);
    definition->overrides = readOverrides(text);
    for (const std::string& name : graph.controlInputNames())
        names.insert(name);
    // Painted maps are bound to parameters rather than listed by graphInputsRead(), so one bound
    // map is enough to add the scalp as an input.
    if (readsMaps)
        names.insert("scalp");
    // The set has already sorted the names and dropped repeats, which the field promises.
    definition->readsInputs.assign(names.begin(), names.end());
    return definition;
}

} // namespace velloran
