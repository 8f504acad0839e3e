/*
 * Checks a node file and completes it, stopping at the first problem with a GraphError. The shared
 * header is checked first; the presence of "script" then picks the script path or the compound
 * path. The script path parses and compiles the script, then appends the absent members. The
 * compound path edits the JSON before building it: exposed defaults go into the inner nodes, the
 * graph is built from that result, and the built nodes are used to check inputs, exposed targets
 * and the output type. Its last step derives "expose" from the checked params.
 */
#include "graph/parseNodeFile.h"

#include "expression/ExpressionError.h"
#include "expression/Script.h"
#include "graph/GraphError.h"
#include "graph/NodeDefinition.h"
#include "graph/Operator.h"
#include "graph/checkNodeId.h"
#include "graph/detail/nodeFileFields.h"
#include "graph/paramSpecs.h"
#include "graph/parseScriptNode.h"
#include "graph/readGraphJson.h"
#include "strands/asciiText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;
using detail::optionalNumber;
using detail::presentMember;
using detail::textField;

// Parses with exceptions off: bad syntax comes back as a discarded value, which must be tested
// first because it is no object either and would get the other message.
Json parseObject(const std::string& text) {
    Json file = Json::parse(text, nullptr, false);
    if (file.is_discarded())
        throw GraphError("the node file is not valid JSON");
    if (!file.is_object())
        throw GraphError("the node file is not a JSON object");
    return file;
}

// Checks the members both kinds of node file share. The format comes first, so a file of a newer
// format is reported as such before its other members are judged by the rules of this one.
void checkHeader(const Json& file) {
    const auto format = file.find("vlnode");
    if (format == file.end())
        throw GraphError("not a node file: it has no \"vlnode\" format number");
    if (!detail::isWholeNumberFromOne(*format))
        throw GraphError("\"vlnode\" must be a whole number from 1");
    // A whole number from 1 reads as unsigned.
    if (format->get<std::uint64_t>() > kNodeFileFormat)
        throw GraphError("the node file is of format " + format->dump() +
                         ", newer than this Velloran reads (" + std::to_string(kNodeFileFormat) +
                         "): update Velloran to use it");
    const auto id = file.find("id");
    if (id == file.end() || !id->is_string())
        throw GraphError("the node file needs an \"id\" (text)");
    if (std::string problem = checkNodeId(id->get<std::string>()); !problem.empty())
        throw GraphError(problem);
    const auto version = file.find("version");
    if (version == file.end() || !detail::isWholeNumberFromOne(*version))
        throw GraphError("\"version\" must be a whole number from 1");
    // Blanks are trimmed for the test only; the label in the file keeps them.
    if (trimBlanks(textField(file, "label", {})).empty())
        throw GraphError("the node file needs a \"label\" (the name the menus show)");
    // The returned texts are dropped: the calls are made for the checks textField does on these
    // optional members.
    for (const char* key : {"category", "description", "author", "license", "icon"})
        textField(file, key, {});
    if (const std::optional<double> size = optionalNumber(file, "size", {}); size && !(*size > 0))
        throw GraphError("\"size\" must be above 0");
}

// Only a missing key is filled: a member that is present with null stays null. New keys go to the
// end, since the JSON type keeps insertion order.
void addAbsent(Json& object, const char* key, Json value) {
    if (!object.contains(key))
        object[key] = std::move(value);
}

// Gives [{"name": "strands", "type": "Strands"}], the same inputs parseScriptNodeJson assumes when
// the file names none.
Json strandsInputs() { return Json::array({Json{{"name", "strands"}, {"type", "Strands"}}}); }

Json normalisedScriptNode(Json file) {
    const NodeDefinition definition = parseScriptNodeJson(file);
    try {
        // The compiled script is thrown away; compiling here makes a faulty script fail when the
        // file is read. ScriptError is turned into GraphError so that callers have one error type
        // to catch.
        Script::compile(definition.script, definition.scriptParams, definition.writes);
    } catch (const ScriptError& error) {
        throw GraphError(std::string("script: ") + error.what());
    }
    addAbsent(file, "inputs", strandsInputs());
    addAbsent(file, "output", Json{{"name", "out"}, {"type", "Strands"}});
    addAbsent(file, "params", Json::array());
    addAbsent(file, "writes", Json::array());
    return file;
}

// Needs "inputs" to be present: indexing a const JSON object with a missing key is undefined, so
// normalisedCompound adds the member first.
std::vector<Port> compoundInputs(const Json& file) {
    std::vector<Port> inputs;
    try {
        inputs = readDefinitionInputs(Json{{"inputs", file["inputs"]}}.dump());
    } catch (const GraphError& error) {
        throw GraphError(std::string("inputs: ") + error.what());
    }
    // Compares each input with those before it: for a, b, a the throw comes at k = 2 against
    // earlier = 0.
    for (std::size_t k = 0; k < inputs.size(); ++k)
        for (std::size_t earlier = 0; earlier < k; ++earlier)
            if (inputs[earlier].name == inputs[k].name)
                throw GraphError("inputs: two are named '" + inputs[k].name + "'");
    return inputs;
}

// The first object of the list whose "name" is that text.
Json* findNodeJson(Json& nodes, const std::string& name) {
    for (Json& node : nodes)
        if (node.is_object()) {
            const auto found = node.find("name");
            if (found != node.end() && found->is_string() &&
                found->get_ref<const std::string&>() == name)
                return &node;
        }
    return nullptr;
}

// The index counts from 0, so the first entry is reported as "params[0]: ".
std::string contextOf(std::size_t index) { return "params[" + std::to_string(index) + "]: "; }

// One checked "params" entry, with the target whole and split: "noise.scale" gives node "noise"
// and param "scale".
struct ExposedParam {
    std::string name;
    std::string target;
    std::string node;
    std::string param;
};

// Checks the entries and writes their defaults into the inner nodes, so it must run before the
// inner graph is built. The result has one element per entry in the same order, which lets
// checkExposedTargets use one index for both lists. Whether the inner param exists is not known
// yet; that needs the built node.
std::vector<ExposedParam> readExposedEntries(Json& params, Json& nodes,
                                             const std::vector<Port>& inputs) {
    std::vector<ExposedParam> exposed;
    for (std::size_t k = 0; k < params.size(); ++k) {
        Json& entry = params[k];
        const std::string context = contextOf(k);
        if (!entry.is_object())
            throw GraphError(context + "must be an object");
        const std::string name = textField(entry, "name", context);
        if (!isParamName(name))
            throw GraphError(context + "\"name\" must be a word of letters, digits and _ ('" +
                             name + "')");
        const bool inputName = std::any_of(inputs.begin(), inputs.end(),
                                           [&](const Port& port) { return port.name == name; });
        // Exposed params share one set of names with the inputs and the node's own members, so a
        // clash would make a name ambiguous.
        if (name == "definition" || name == "repeat" || inputName)
            throw GraphError(context + "the name '" + name +
                             "' is taken (by the node itself or an input)");
        if (std::any_of(exposed.begin(), exposed.end(),
                        [&](const ExposedParam& e) { return e.name == name; }))
            throw GraphError(context + "two params are named '" + name + "'");
        const std::string target = textField(entry, "target", context);
        // The first dot splits the target: "a.b.c" means param "b.c" of node "a". With ".x" the
        // dot is at 0 and with "a." nothing follows it, so both are refused.
        const std::size_t dot = target.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
            throw GraphError(context +
                             "\"target\" must name an inner node's param as node.param ('" +
                             target + "')");
        ExposedParam param{name, target, target.substr(0, dot), target.substr(dot + 1)};
        Json* inner = findNodeJson(nodes, param.node);
        if (!inner)
            throw GraphError(context + "the graph has no node '" + param.node + "'");
        for (const char* key : {"label", "description", "unit"})
            textField(entry, key, context);
        for (const char* key : {"min", "max", "softMin", "softMax"})
            optionalNumber(entry, key, context);
        if (const auto mappable = entry.find("mappable");
            mappable != entry.end() && !mappable->is_boolean())
            throw GraphError(context + "\"mappable\" must be true or false");
        if (const auto value = entry.find("default"); value != entry.end()) {
            // Indexing creates a null "params" on a node that has none, which the next step turns
            // into an empty object. When two entries target the same inner param, the later
            // default stays.
            Json& innerParams = (*inner)["params"];
            if (!innerParams.is_object())
                innerParams = Json::object();
            innerParams[param.param] = *value;
        }
        exposed.push_back(std::move(param));
    }
    return exposed;
}

// Builds the graph from its text form and marks errors with "graph: ", so a message about an inner
// node is not taken for one about the file itself.
GraphDocument innerGraph(const Json& graph) {
    try {
        return parseGraphDocument(graph.dump());
    } catch (const GraphError& error) {
        throw GraphError(std::string("graph: ") + error.what());
    }
}

// Works in one direction: every Input node must stand for a listed input, while a listed input
// without an Input node passes.
void checkInputNodes(const GraphDocument& document, const std::vector<Port>& inputs) {
    for (const auto& [name, id] : document.nodeIds) {
        const Operator& op = document.graph.nodeOperatorConst(id);
        if (op.typeName() != "Input")
            continue;
        const std::string stands = op.params().getString("name", "");
        if (std::none_of(inputs.begin(), inputs.end(),
                         [&](const Port& port) { return port.name == stands; }))
            throw GraphError("graph: Input node '" + name + "' stands for input '" + stands +
                             "', which \"inputs\" does not list");
    }
}

// Runs on the built graph because allParamSpecs includes specifications that depend on a node's
// content. The lookup by name relies on readExposedEntries having found each node in the JSON.
void checkExposedTargets(const GraphDocument& document, const Json& params,
                         const std::vector<ExposedParam>& exposed) {
    for (std::size_t k = 0; k < exposed.size(); ++k) {
        const ExposedParam& param = exposed[k];
        const Operator& op = document.graph.nodeOperatorConst(document.nodeId(param.node));
        const std::vector<ParamSpec> specs = allParamSpecs(op);
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const ParamSpec& s) { return s.name == param.param; });
        if (spec == specs.end())
            throw GraphError(contextOf(k) + op.typeName() + " node '" + param.node +
                             "' has no param '" + param.param + "'");
        const auto value = params[k].find("default");
        if (value == params[k].end())
            continue;
        // Compares the kind of value the built node holds with the kind of the specification's
        // default, not the values. A map reference fits whatever the kind, and a param the node
        // holds no value for passes.
        const auto held = op.params().values.find(param.param);
        if (held != op.params().values.end() &&
            held->second.index() != spec->defaultValue.index() &&
            !std::holds_alternative<MapRef>(held->second))
            throw GraphError(contextOf(k) + "\"default\" " + value->dump() + " does not fit " +
                             param.target);
    }
}

// An empty graph has no output node to ask, so it counts as giving Strands.
std::string outputPortType(const GraphDocument& document) {
    if (document.nodeIds.empty())
        return portTypeName(PortType::Strands);
    return portTypeName(document.graph.nodeOperatorConst(document.output).output().type);
}

void checkOutput(Json& file, const std::string& portType) {
    const auto output = file.find("output");
    if (output == file.end()) {
        file["output"] = Json{{"name", "out"}, {"type", portType}};
        return;
    }
    if (!output->is_object())
        throw GraphError("\"output\" must be an object ({\"name\", \"type\"})");
    const std::string type = textField(*output, "type", "output: ");
    // A graph that gives Curves may be declared as Strands or Guides, and the declared type stays
    // in the file. A graph that gives Strands but is declared as Guides is refused.
    const bool curves = portType == "Curves" && (type == "Strands" || type == "Guides");
    if (!type.empty() && type != portType && !curves)
        throw GraphError("\"output\" says " + type + " but the graph's output node gives " +
                         portType);
}

Json normalisedCompound(Json file) {
    addAbsent(file, "inputs", Json::array());
    const std::vector<Port> inputs = compoundInputs(file);
    const auto graph = file.find("graph");
    if (graph == file.end() || !graph->is_object())
        throw GraphError("the node file needs a \"graph\" (an object)");
    const auto nodes = graph->find("nodes");
    if (nodes == graph->end() || !nodes->is_array())
        throw GraphError("graph: needs \"nodes\" (a list)");
    addAbsent(file, "params", Json::array());
    Json& params = file["params"];
    if (!params.is_array())
        throw GraphError("\"params\" must be a list");
    const std::vector<ExposedParam> exposed = readExposedEntries(params, *nodes, inputs);
    const GraphDocument document = innerGraph(*graph);
    checkInputNodes(document, inputs);
    checkExposedTargets(document, params, exposed);
    checkOutput(file, outputPortType(document));
    // Maps each outer name to its target, as in {"scale": "noise.scale"}. The result replaces an
    // "expose" the file already had, so "params" is the one source for it.
    Json expose = Json::object();
    for (const ExposedParam& param : exposed)
        expose[param.name] = param.target;
    file["expose"] = std::move(expose);
    return file;
}

} // namespace

std::string parseNodeFile(const std::string& text) { return normalisedNodeFile(text).dump(); }

Json normalisedNodeFile(const std::string& text) {
    Json file = parseObject(text);
    checkHeader(file);
    // The key alone decides: a "script" of null still takes the script path and fails there for
    // want of text.
    if (file.contains("script")) {
        if (file.contains("graph"))
            throw GraphError("a node file holds a \"graph\" (a compound node) or a \"script\" (a "
                             "script node), not both");
        return normalisedScriptNode(std::move(file));
    }
    return normalisedCompound(std::move(file));
}

} // namespace velloran
