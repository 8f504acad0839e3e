/*
 * Turns graph JSON into a GraphDocument by building a live Graph node by node and then wiring it
 * by name. Text is parsed first, with the default graph standing in for empty input, and the
 * parsed value goes through a schema check before any node is read. Each node is created, given
 * its params and ports, then its optional settings, and is finally registered in the name table.
 * Connections and the output node look names up in that table, so they come after the nodes.
 * Errors raised by helpers that do not know the node are caught and thrown again with its name in
 * front.
 */
#include "graph/readGraphJson.h"

#include "graph/GraphError.h"
#include "graph/defaultGraphText.h"
#include "graph/detail/applyNodeParams.h"
#include "graph/detail/isBlankText.h"
#include "graph/detail/parseJsonText.h"
#include "graph/libraryReference.h"
#include "strands/SchemaVersion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace velloran {

namespace {

using nlohmann::json;

std::string nodePrefix(const std::string& name) { return "node '" + name + "': "; }

std::map<std::string, std::vector<std::string>> readParamControls(const json& controls,
                                                                  const std::string& name) {
    if (!controls.is_object())
        throw GraphError(nodePrefix(name) + "paramControls must map params to controls");
    std::map<std::string, std::vector<std::string>> keys;
    for (const auto& member : controls.items()) {
        const json& value = member.value();
        // The entry is created before the value's kind is looked at, so an empty array passes and
        // leaves the param with an empty list of names. The number of names is not checked here.
        std::vector<std::string>& names = keys[member.key()];
        if (value.is_string()) {
            names.push_back(value.get<std::string>());
            continue;
        }
        const bool textsOnly = value.is_array() &&
                               std::all_of(value.begin(), value.end(),
                                           [](const json& control) { return control.is_string(); });
        if (!textsOnly)
            throw GraphError(nodePrefix(name) + "param '" + member.key() +
                             "' must name its control (or three for a vector)");
        for (const json& control : value)
            names.push_back(control.get<std::string>());
    }
    return keys;
}

EvaluationMode readEvaluation(const json& evaluation, const std::string& name) {
    if (!evaluation.is_string())
        throw GraphError(nodePrefix(name) + "evaluation is always, viewportOnly or renderOnly");
    // The name lookup reports an unknown mode without saying which node holds it, so its message
    // is thrown again behind the node prefix.
    try {
        return evaluationModeFromName(evaluation.get<std::string>());
    } catch (const GraphError& e) {
        throw GraphError(nodePrefix(name) + e.what());
    }
}

// The pinned version: a JSON integer from 1 up to the type's current version.
int readNodeVersion(const json& version, const Operator& op, const std::string& name) {
    // The JSON library keeps unsigned and signed integers apart, so each is read in its own type.
    // A 0, a -3, a 2.0 or a text fails here.
    const bool whole = version.is_number_unsigned()
                           ? version.get<uint64_t>() >= 1
                           : version.is_number_integer() && version.get<int64_t>() >= 1;
    if (!whole)
        throw GraphError(nodePrefix(name) + "version " + version.dump() +
                         " is not a whole number from 1");
    const int latest = op.latestVersion();
    // Compared in 64 bits before the narrowing to int: 4294967297 is refused as too new, where a
    // cast made first could turn it into 1.
    if (version.get<uint64_t>() > static_cast<uint64_t>(latest))
        throw GraphError("node '" + name + "' is a " + op.typeName() + " of version " +
                         version.dump() + ", newer than this Velloran's (" +
                         std::to_string(latest) + "); update Velloran to open it");
    return static_cast<int>(version.get<int64_t>());
}

void readNode(GraphDocument& document, const json& node) {
    const std::string name = node.at("name").get<std::string>();
    std::string type = node.at("type").get<std::string>();
    // One search serves two ends: it finds a duplicate name, and its position is the hint for the
    // insertion at the end. Map iterators stay valid meanwhile, as nothing in between adds to or
    // removes from this map.
    const auto named = document.nodeIds.lower_bound(name);
    if (named != document.nodeIds.end() && named->first == name)
        throw GraphError("duplicate node name '" + name + "'");

    // Static because params keeps a pointer to it when the node has no params member.
    static const json noParams = json::object();
    const auto givenParams = node.find("params");
    const json* params = givenParams == node.end() ? &noParams : &*givenParams;
    // Declared outside the block below, since params may point to it until the params have been
    // applied.
    json expanded;
    const std::string libraryId = libraryIdOf(type);
    if (!libraryId.empty()) {
        const std::string text = params->is_object() ? params->dump() : std::string();
        // The type is handed over by pointer, so the expansion can replace the library reference
        // before addNode reads it. The expanded params take the place of those in the file.
        expanded = json::parse(expandLibraryReference(libraryId, text, &type));
        params = &expanded;
    }

    Graph& graph = document.graph;
    const uint32_t id = graph.addNode(type);
    Operator& op = graph.nodeOperator(id);
    // Params go in before the inputs are resized and before any setting that may refer to a port
    // or param, because they can decide which ports the node has.
    detail::applyNodeParams(op, *params, detail::ParamReading::strict);
    // The params may set the ports (a Compound's definition does).
    graph.node(id).resizeInputs(op.inputs().size());

    if (const auto inputs = node.find("paramInputs"); inputs != node.end())
        graph.setParamInputs(id, inputs->get<std::vector<std::string>>());
    if (const auto controls = node.find("paramControls"); controls != node.end()) {
        auto keys = readParamControls(*controls, name);
        try {
            graph.setKeyedParams(id, std::move(keys));
        } catch (const GraphError& e) {
            throw GraphError(nodePrefix(name) + e.what());
        }
    }
    // A bypass that is not a boolean raises the JSON library's type error; false and a missing
    // member both leave the node as created.
    if (const auto bypass = node.find("bypass"); bypass != node.end() && bypass->get<bool>())
        graph.setBypass(id, true);
    if (const auto evaluation = node.find("evaluation"); evaluation != node.end())
        graph.setEvaluationMode(id, readEvaluation(*evaluation, name));
    if (const auto version = node.find("version"); version != node.end())
        op.pinnedVersion = readNodeVersion(*version, op, name);

    graph.setNodeName(id, name);
    document.nodeIds.emplace_hint(named, name, id);
    // A ui member that is not an object is ignored and the node gets no position. Within an object
    // a missing coordinate reads as 0, but one of the wrong kind throws.
    if (const auto ui = node.find("ui"); ui != node.end() && ui->is_object())
        document.positions[name] =
            GraphDocument::Position{ui->value("x", 0.0), ui->value("y", 0.0)};
}

void readConnection(GraphDocument& document, const json& connection, Graph::ConnectionRun& run) {
    const std::string fromName = connection.at("from").get<std::string>();
    const std::string toName = connection.at("to").get<std::string>();
    const uint32_t from = document.nodeId(fromName);
    const uint32_t to = document.nodeId(toName);
    // Without an output member the connection leaves from output 0. The input has no such default:
    // at() throws when it is missing.
    std::size_t output = 0;
    if (const auto named = connection.find("output"); named != connection.end())
        output = document.graph.outputIndexOf(from, named->get<std::string>());
    const std::size_t input =
        document.graph.inputIndexOf(to, connection.at("input").get<std::string>());
    // The same run object is handed to connect for all connections of one document, so it must
    // outlive the loop over them.
    document.graph.connect(from, to, input, output, run);
}

} // namespace

GraphDocument parseGraphDocument(const std::string& text) {
    try {
        json document =
            detail::parseJsonText(detail::isBlankText(text) ? defaultGraphText() : text);
        // An object without members only shows up after parsing, so the default graph is put in
        // here a second time. Text such as "{ }" is not blank and takes this path.
        if (document.is_object() && document.empty())
            document = json::parse(defaultGraphText());
        // Called inside the try so that the JSON library's errors from reading nodes, such as a
        // missing "name", get the same prefix as syntax errors. GraphErrors pass through
        // unchanged.
        return readGraphJson(document);
    } catch (const json::exception& e) {
        throw GraphError(std::string("invalid graph JSON: ") + e.what());
    }
}

GraphDocument readGraphJson(const json& document) {
    if (!document.is_object())
        throw GraphError("graph JSON must be an object");
    try {
        // Runs before any member is read, so a document with an unsuitable schema is reported as
        // such and not by some later missing or odd member.
        checkSchemaVersion(SchemaKind::graph, document);
    } catch (const SchemaError& e) {
        throw GraphError(e.what());
    }

    GraphDocument out;
    if (const auto nodes = document.find("nodes"); nodes != document.end())
        for (const json& node : *nodes)
            readNode(out, node);
    // Backdrops are carried along as JSON text without being interpreted. Anything but a filled
    // array leaves the field as it was.
    if (const auto backdrops = document.find("backdrops");
        backdrops != document.end() && backdrops->is_array() && !backdrops->empty())
        out.backdrops = backdrops->dump();
    if (const auto connections = document.find("connections"); connections != document.end()) {
        // All nodes exist by now, so a connection may name nodes in any order, whatever their
        // place in the array.
        Graph::ConnectionRun run;
        for (const json& connection : *connections)
            readConnection(out, connection, run);
    }
    const auto output = document.find("output");
    if (output == document.end())
        throw GraphError("graph JSON has no 'output' node");
    out.output = out.nodeId(output->get<std::string>());
    return out;
}

} // namespace velloran
