/*
 * Turns one node's JSON into a full description by copying its type's operator description and
 * adjusting the copy. describeNode sets the version first, then the ports and params by node type,
 * and last the inputs for connected params, which depend on the params added before. A Compound's
 * output type comes from a walk through its inner graph, in which compoundOutputType and
 * innerOutputType call each other for nested definitions. The "output" entry and the "outputs"
 * list must agree, so a step that changes the first rebuilds the second. The GraphJson methods at
 * the end describe a node looked up by name.
 */
#include "graph/describeNode.h"

#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/addLibraryDetails.h"
#include "graph/configuredOperator.h"
#include "graph/operatorCatalogue.h"
#include "graph/operatorDescriptions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace velloran {

namespace {

using nlohmann::json;

// Compound definitions are followed this deep, no deeper.
constexpr int kCompoundDepthLimit = 16;

// Gives a lasting array to refer to, so the loops below can choose between it and a found list by
// reference, without copying either.
const json& emptyArray() {
    static const json empty = json::array();
    return empty;
}

// The JSON parser stores non-negative whole numbers as unsigned, so these are clamped before the
// cast: 18446744073709551615 becomes 9223372036854775807 instead of wrapping to -1.
int64_t wholeNumber(const json& value) {
    if (value.is_number_unsigned())
        return static_cast<int64_t>(
            std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<int64_t>::max()));
    return value.get<int64_t>();
}

// Both marks are needed: a "vlnode" key with whatever value, and an "id" that is text. A
// definition with just one of them is treated as an ordinary one.
bool isLibraryDefinition(const json& definition) {
    const auto id = definition.find("id");
    return definition.contains("vlnode") && id != definition.end() && id->is_string();
}

// A Value output carries the kind "any"; other outputs carry none.
void applyValueKindRule(json& output) {
    if (output.value("type", std::string()) == "Value")
        output["valueKind"] = "any";
    else
        output.erase("valueKind");
}

// Copies "output" as it stands into a one-entry list. Later changes to "output" don't reach the
// copy, so this is called once the type and valueKind are final.
void setSingleOutput(json& description) {
    description["outputs"] = json::array({description["output"]});
}

void describeInput(json& description, const json& node) {
    description["output"]["type"] =
        node.value("params", json::object()).value("type", std::string("Strands"));
    applyValueKindRule(description["output"]);
    setSingleOutput(description);
}

// Value and Expression nodes: the output port their params give.
void describeOperatorOutput(json& description, const std::string& type, const json& node) {
    // The output port depends on the params, so an operator is configured with them and asked for
    // its port. A node without params passes an empty object.
    const std::unique_ptr<Operator> op =
        configuredOperator(type, node.value("params", json::object()).dump());
    const Port port = op->output();
    json output = {{"name", port.name}, {"type", portTypeName(port.type)}};
    if (port.type == PortType::Value)
        output["valueKind"] = valueKindName(port.valueKind);
    // The whole entry is replaced, so other keys the type's description held under "output" are
    // dropped.
    description["output"] = std::move(output);
    setSingleOutput(description);
}

json definitionInputs(const json& definition, bool library) {
    json inputs = json::array();
    for (const json& input : definition.value("inputs", json::array())) {
        if (!input.is_object())
            continue;
        json port = {{"name", input.value("name", std::string())},
                     {"type", input.value("type", std::string("Strands"))},
                     {"optional", input.value("optional", false)}};
        // A Value input that states no kind accepts any; an input of another type gets no
        // valueKind, even if the definition gives one.
        if (port["type"] == "Value")
            port["valueKind"] = input.value("valueKind", std::string("any"));
        inputs.push_back(std::move(port));
    }
    // A library node whose file is missing has only the placeholder definition.
    if (library && inputs.empty() && !definition.contains("graph"))
        inputs.push_back({{"name", "strands"}, {"type", "Strands"}, {"optional", false}});
    return inputs;
}

// A library node's output type falls back on its first input's when its definition holds no
// graph or one of no known output type.
std::string compoundOutput(const json& definition, const json& inputs, bool library) {
    // A library definition with neither graph nor inputs skips the walk, and its type comes from
    // the strands port that definitionInputs supplied.
    if (!library || definition.contains("graph")) {
        try {
            return compoundOutputType(definition, 0);
        } catch (const GraphError&) {
            // An unknown inner node type is an error for an ordinary Compound, while a library
            // node goes on to its first input's type. JSON errors are not caught here.
            if (!library)
                throw;
        }
    }
    return inputs.empty() ? std::string("Strands")
                          : inputs.front().value("type", std::string("Strands"));
}

// Exposed target ("node.param") to its exposed names, in key order.
using Exposure = std::map<std::string, std::vector<std::string>>;

// Inverts the definition's "expose" object, since params are later looked up by target. {"Amount":
// "len.fraction", "Trim": "len.fraction"} becomes "len.fraction" mapped to ["Amount", "Trim"].
// Entries whose target is not text are left out.
Exposure exposureOf(const json& definition) {
    Exposure exposure;
    const json expose = definition.value("expose", json::object());
    if (expose.is_object())
        for (const auto& [name, target] : expose.items())
            if (target.is_string())
                exposure[target.get<std::string>()].push_back(name);
    return exposure;
}

// A library node's own param entries by name.
std::map<std::string, json> libraryParamsOf(const json& definition) {
    std::map<std::string, json> params;
    for (const json& param : definition.value("params", json::array())) {
        if (!param.is_object())
            continue;
        const auto name = param.find("name");
        // A name listed twice keeps its last entry.
        if (name != param.end() && name->is_string())
            params[name->get<std::string>()] = param;
    }
    return params;
}

// The Value kind a param of that kind offers when exposed; empty for none.
std::string exposedPortKind(const json& param) {
    const std::string kind = param.value("kind", std::string());
    if (kind == "float")
        return "number";
    if (kind == "int")
        return "integer";
    if (kind == "bool" || kind == "vec3")
        return kind;
    if (kind == "string") {
        const auto choices = param.find("choices");
        const bool hasChoices = choices != param.end() && choices->is_array() && !choices->empty();
        return hasChoices ? "choice" : "text";
    }
    // exposedParam takes the empty answer as the sign to remove the param's port.
    return {};
}

// Lays the library's own wording and limits over the inner operator's. A blank or non-text label,
// or a limit that is not a number, leaves the inner value standing.
void applyLibraryParam(json& param, const json& own) {
    for (const char* key : {"label", "description"}) {
        const auto text = own.find(key);
        if (text != own.end() && text->is_string() && !text->get_ref<const std::string&>().empty())
            param[key] = *text;
    }
    for (const char* key : {"min", "max", "softMin", "softMax"}) {
        const auto limit = own.find(key);
        if (limit != own.end() && limit->is_number())
            param[key] = *limit;
    }
}

// Starts from the inner param's spec and rewrites what differs from outside. A library's own
// description is applied after the one built here, so it replaces that text together with its
// "(exposed ...)" ending.
json exposedParam(const json& spec, const std::string& exposedName, const std::string& path,
                  const json& innerParams, const Exposure& exposure, const std::string& innerName,
                  const std::map<std::string, json>& libraryParams) {
    json param = spec;
    param["name"] = exposedName;
    param["description"] = spec.value("description", std::string()) + " (exposed " + path + ")";
    const std::string specName = spec.value("name", std::string());
    // The inner node's stored value becomes the default: with a spec default of 1.0 and a stored
    // 0.4, the exposed param shows 0.4.
    if (innerParams.is_object() && innerParams.contains(specName))
        param["default"] = innerParams[specName];
    if (const auto own = libraryParams.find(exposedName); own != libraryParams.end())
        applyLibraryParam(param, own->second);
    // A param that takes connections gets a Value port of its own kind, whatever port the inner
    // spec gave; a float param ends with valueKind "number".
    if (param.contains("port")) {
        const std::string kind = exposedPortKind(param);
        if (kind.empty())
            param.erase("port");
        else
            param["port"] = {{"type", "Value"}, {"valueKind", kind}};
    }
    // The rule names a param of the inner node, so it is translated to the exposed name: "mode" on
    // node "noise" is looked up as "noise.mode". Of several exposed names the first in key order
    // is taken. If the controlling param is not exposed, the rule is removed and the param shows
    // without a condition.
    if (param.contains("showWhen")) {
        const std::string controlling =
            innerName + "." + param["showWhen"].value("param", std::string());
        if (const auto shown = exposure.find(controlling); shown != exposure.end())
            param["showWhen"]["param"] = shown->second.front();
        else
            param.erase("showWhen");
    }
    return param;
}

// The walk goes over inner nodes and their operators' specs, so params come out in graph order,
// not in the order of "expose". A target that matches no inner param adds nothing and raises no
// error.
void appendExposedParams(json& description, const json& definition, bool library) {
    const Exposure exposure = exposureOf(definition);
    if (exposure.empty())
        return;
    const std::map<std::string, json> libraryParams =
        library ? libraryParamsOf(definition) : std::map<std::string, json>{};
    const OperatorCatalogue& catalogue = operatorCatalogue();
    const json graph = definition.value("graph", json::object());
    for (const json& inner : graph.value("nodes", json::array())) {
        if (!inner.is_object())
            return;
        const std::string innerName = inner.value("name", std::string());
        const json innerParams = inner.value("params", json::object());
        const auto known = catalogue.find(inner.value("type", std::string()));
        if (known == catalogue.end())
            continue;
        for (const json& spec : known->second.value("params", json::array())) {
            const std::string path = innerName + "." + spec.value("name", std::string());
            const auto listed = exposure.find(path);
            if (listed == exposure.end())
                continue;
            for (const std::string& exposedName : listed->second)
                description["params"].push_back(exposedParam(spec, exposedName, path, innerParams,
                                                             exposure, innerName, libraryParams));
        }
    }
}

// The inputs are worked out first because compoundOutput may fall back on them, and are moved into
// the description after that call. The valueKind rule then needs the final type, and the output
// list is copied after both.
void describeCompound(json& description, const json& node) {
    const json definition = nodeDefinition(node);
    const bool library = isLibraryDefinition(definition);
    json inputs = definitionInputs(definition, library);
    description["output"]["type"] = compoundOutput(definition, inputs, library);
    description["inputs"] = std::move(inputs);
    applyValueKindRule(description["output"]);
    setSingleOutput(description);
    appendExposedParams(description, definition, library);
    if (library)
        addLibraryDetails(description, definition);
}

// A configured Script operator reads the definition and reports the ports and params, so they are
// not interpreted here. The definition is passed on as text whether the node held it as an object
// or as text.
void describeScript(json& description, const json& node) {
    const json definition = nodeDefinition(node);
    const std::unique_ptr<Operator> op =
        configuredOperator("Script", json{{"definition", definition.dump()}}.dump());
    json inputs = json::array();
    for (const Port& port : op->inputs())
        inputs.push_back(
            {{"name", port.name}, {"type", portTypeName(port.type)}, {"optional", port.optional}});
    description["inputs"] = std::move(inputs);

    // Labels come straight from the definition and are matched by name to the operator's specs
    // below; a blank label changes nothing.
    std::map<std::string, std::string> labels;
    for (const json& param : definition.value("params", json::array())) {
        if (!param.is_object())
            continue;
        const auto name = param.find("name");
        const auto label = param.find("label");
        if (name != param.end() && name->is_string() && label != param.end() && label->is_string())
            labels[name->get<std::string>()] = label->get<std::string>();
    }
    for (const ParamSpec& spec : op->extraParamSpecs()) {
        json param = json::parse(paramSpecJson(spec));
        if (const auto label = labels.find(spec.name);
            label != labels.end() && !label->second.empty())
            param["label"] = label->second;
        description["params"].push_back(std::move(param));
    }
    description["scriptNode"] = true;
    if (isLibraryDefinition(definition))
        addLibraryDetails(description, definition);
}

// One optional input per param the node takes from a connection, typed by the param's port.
void appendParamInputs(json& description, const json& node) {
    const json list = node.value("paramInputs", json::array());
    if (!list.is_array() || list.empty())
        return;
    // Reads the params already in the description, so the Compound and Script steps must have run;
    // otherwise inputs for their params would fall back to Field.
    std::map<std::string, json> ports;
    for (const json& param : description["params"])
        if (param.is_object() && param.contains("port"))
            ports[param.value("name", std::string())] = param["port"];
    for (const json& name : list) {
        if (!name.is_string())
            continue;
        // Field stands for a name with no matching port. A param whose port is a Value of kind
        // "number" gives an input with that type and kind instead.
        json input = {{"name", name}, {"type", "Field"}, {"optional", true}, {"param", true}};
        if (const auto port = ports.find(name.get<std::string>());
            port != ports.end() && port->second.is_object()) {
            input["type"] = port->second.value("type", std::string("Field"));
            if (port->second.contains("valueKind"))
                input["valueKind"] = port->second["valueKind"];
        }
        description["inputs"].push_back(std::move(input));
    }
}

} // namespace

// A version written as 2.0 is stored as floating point, so it does not count as whole and the
// description's version is used.
int64_t nodeVersion(const json& node, const json& description) {
    const auto version = node.find("version");
    if (version != node.end() && version->is_number_integer())
        return wholeNumber(*version);
    return description.value("version", int64_t{1});
}

json nodeDefinition(const json& node) {
    const auto params = node.find("params");
    if (params == node.end())
        return json::object();
    json definition = params->value("definition", json::object());
    // Parsing without exceptions turns malformed text into a discarded value, which fails the
    // object test below and ends as an empty definition.
    if (definition.is_string())
        definition = json::parse(definition.get_ref<const std::string&>(), nullptr, false);
    return definition.is_object() ? definition : json::object();
}

namespace {

// The node of an inner graph that feeds `node`'s `input`; empty when none does.
std::string innerSource(const json& graph, const std::string& node, const std::string& input) {
    // If several connections lead to the same input, the first in list order wins.
    const auto listed = graph.find("connections");
    for (const json& link : listed == graph.end() ? emptyArray() : *listed)
        if (link.is_object() && link.value("to", std::string()) == node &&
            link.value("input", std::string()) == input)
            return link.value("from", std::string());
    return {};
}

// The type the inner node gives. A generic ("Curves") output gives what feeds the node's first
// Curves input, as connections outside a Compound resolve it, so a look that starts from a
// Strands input gives strands.
std::string innerOutputType(const json& graph, const std::string& name, int depth,
                            std::set<std::string>& visited) {
    const auto listed = graph.find("nodes");
    for (const json& node : listed == graph.end() ? emptyArray() : *listed) {
        if (node.value("name", std::string()) != name)
            continue;
        const std::string type = node.value("type", std::string());
        if (type == "Input")
            return node.value("params", json::object()).value("type", std::string("Strands"));
        // Depth starts at 0 and grows by one per nested definition. A Compound met at depth 16 is
        // not opened; the output listed for its type is used instead.
        if (type == "Compound" && depth < kCompoundDepthLimit)
            return compoundOutputType(nodeDefinition(node), depth + 1);
        const json& description = operatorDescription(type);
        const json outputs = description.value("outputs", json::array());
        const std::string given =
            outputs.is_array() && !outputs.empty()
                ? outputs.front().value("type", std::string("Strands"))
                : description.at("output").value("type", std::string("Strands"));
        // Stops loops: if two generic nodes feed each other, the second visit to the first one
        // ends with "Curves" instead of recursing for ever.
        if (given != "Curves" || !visited.insert(name).second)
            return given;
        for (const json& input : description.value("inputs", json::array())) {
            if (input.value("type", std::string()) != "Curves")
                continue;
            // The source sits in the same graph, so the depth stays as it is and the visited set
            // is shared. With no connection the answer remains "Curves".
            const std::string source = innerSource(graph, name, input.value("name", std::string()));
            return source.empty() ? given : innerOutputType(graph, source, depth, visited);
        }
        return given;
    }
    return "Strands";
}

} // namespace

std::string compoundOutputType(const json& definition, int depth) {
    const json graph = definition.value("graph", json::object());
    // The set is new for each definition, because names are looked up within one graph and a
    // nested node may share its name with an outer one.
    std::set<std::string> visited;
    return innerOutputType(graph, graph.value("output", std::string()), depth, visited);
}

json describeNode(const json& node) {
    const std::string type = node.value("type", std::string());
    // This is a copy, so the edits below stay with this node and leave the type's description as
    // it was.
    json description = operatorDescription(type);
    const int64_t version = nodeVersion(node, description);
    description["nodeVersion"] = version;
    // A node without a whole-number version takes the description's and so is not outdated.
    // Version 1 against 3 is outdated; 4 against 3 is not.
    description["outdated"] = version < description.value("version", int64_t{1});
    // Gives "outputs" to types that the cases below don't handle; outputNames needs the key to
    // exist.
    if (!description.contains("outputs"))
        setSingleOutput(description);

    if (type == "Input")
        describeInput(description, node);
    else if (type == "Value" || type == "Expression")
        describeOperatorOutput(description, type, node);
    else if (type == "Compound")
        describeCompound(description, node);
    else if (type == "Script")
        describeScript(description, node);
    appendParamInputs(description, node);
    return description;
}

std::string parseNodeJson(const std::string& text) {
    const json node = json::parse(text, nullptr, false);
    // Malformed text parses to a discarded value, so it gets the same error as valid JSON of
    // another kind.
    if (!node.is_object())
        throw GraphError("a node is a JSON object");
    return describeNode(node).dump();
}

json GraphJson::nodeDescription(const std::string& name) const {
    return describeNode(findNode(name));
}

std::string GraphJson::nodeDescriptionText(const std::string& name) const {
    return nodeDescription(name).dump();
}

// An unnamed output gives an empty name, so positions in the result match those in "outputs".
std::vector<std::string> GraphJson::outputNames(const std::string& name) const {
    const json description = nodeDescription(name);
    std::vector<std::string> names;
    for (const json& output : description.at("outputs"))
        names.push_back(output.value("name", std::string()));
    return names;
}

} // namespace velloran
