#include "graph/writeGraphJson.h"

#include "graph/ParamValueJson.h"
#include "graph/detail/PrettyJsonWriter.h"
#include "strands/SchemaVersion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

namespace velloran {

namespace {

using detail::PrettyJsonWriter;
using nlohmann::json;

struct Connection {
    const std::string* from;
    const std::string* to;
    std::string input;
    // Empty for the source's first output.
    std::string output;
};

// The first name of every id, as GraphDocument::nodeName gives it, without a walk per lookup.
class NodeNames {
public:
    explicit NodeNames(const GraphDocument& document) {
        for (const auto& [name, id] : document.nodeIds)
            byId_.emplace(id, &name);
    }
    const std::string& of(uint32_t id) const {
        static const std::string none;
        const auto it = byId_.find(id);
        return it == byId_.end() ? none : *it->second;
    }

private:
    std::unordered_map<uint32_t, const std::string*> byId_;
};

void writeRampKeys(PrettyJsonWriter& out, const Ramp& ramp) {
    out.beginArray();
    for (const RampKey& key : ramp.keys) {
        out.beginArray();
        out.value(static_cast<double>(key.position));
        out.value(static_cast<double>(key.value));
        out.endArray();
    }
    out.endArray();
}

// writeParamValue's forms, streamed; only map references, which are rare, go through it.
void writeValue(PrettyJsonWriter& out, const ParamValue& value) {
    if (const bool* flag = std::get_if<bool>(&value)) {
        out.value(*flag);
    } else if (const long long* integer = std::get_if<long long>(&value)) {
        out.value(*integer);
    } else if (const double* number = std::get_if<double>(&value)) {
        out.value(*number);
    } else if (const std::string* text = std::get_if<std::string>(&value)) {
        out.value(*text);
    } else if (const Vec3f* v = std::get_if<Vec3f>(&value)) {
        out.beginArray();
        for (const float component : {v->x, v->y, v->z})
            out.value(static_cast<double>(component));
        out.endArray();
    } else if (const Ramp* ramp = std::get_if<Ramp>(&value); ramp && !ramp->linear) {
        writeRampKeys(out, *ramp);
    } else if (ramp) {
        out.beginObject();
        out.key("keys");
        writeRampKeys(out, *ramp);
        out.key("linear");
        out.value(true);
        out.endObject();
    } else {
        out.jsonValue(writeParamValue(value));
    }
}

// A Compound's or Script's definition inline where it is JSON, else as the text.
void writeDefinition(PrettyJsonWriter& out, const std::string& text) {
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        out.value(text);
    else
        out.jsonValue(parsed);
}

void writeParams(PrettyJsonWriter& out, const ParamSet& params, bool holdsDefinition) {
    out.beginObject();
    for (const auto& [name, value] : params.values) {
        out.key(name);
        const std::string* text = std::get_if<std::string>(&value);
        if (holdsDefinition && text && name == "definition")
            writeDefinition(out, *text);
        else
            writeValue(out, value);
    }
    out.endObject();
}

void writeNode(PrettyJsonWriter& out, const GraphDocument& document, const std::string& name,
               uint32_t id, const GraphNode& node) {
    const Graph& graph = document.graph;
    const Operator& op = *node.op;
    const std::string type = op.typeName();
    out.beginObject();
    if (node.bypass) {
        out.key("bypass");
        out.value(true);
    }
    if (node.evaluation != EvaluationMode::always) {
        out.key("evaluation");
        out.value(evaluationModeName(node.evaluation));
    }
    out.key("name");
    out.value(name);
    if (!node.paramControls.empty()) {
        out.key("paramControls");
        out.beginObject();
        for (const auto& [param, controls] : node.paramControls) {
            out.key(param);
            if (controls.size() == 1) {
                out.value(controls.front());
                continue;
            }
            out.beginArray();
            for (const std::string& control : controls)
                out.value(control);
            out.endArray();
        }
        out.endObject();
    }
    if (!node.exposedParams.empty()) {
        out.key("paramInputs");
        out.beginArray();
        for (const std::string& param : node.exposedParams)
            out.value(param);
        out.endArray();
    }
    out.key("params");
    const bool holdsDefinition = type == "Compound" || type == "Script";
    // Only a node whose params a control or a fed port wrote needs the saved copy.
    if (node.controlOverrides.empty() && node.inputOverrides.empty())
        writeParams(out, op.params(), holdsDefinition);
    else
        writeParams(out, graph.paramsToSave(id), holdsDefinition);
    out.key("type");
    out.value(type);
    if (const auto position = document.positions.find(name); position != document.positions.end()) {
        out.key("ui");
        out.beginObject();
        out.key("x");
        out.value(position->second.x);
        out.key("y");
        out.value(position->second.y);
        out.endObject();
    }
    out.key("version");
    out.value(static_cast<long long>(op.version()));
    out.endObject();
}

// Grouped by the node they enter, in name order, and by slot within a node.
std::vector<Connection> connectionsOf(const GraphDocument& document, const NodeNames& names) {
    const Graph& graph = document.graph;
    std::vector<Connection> connections;
    for (const auto& [name, id] : document.nodeIds) {
        const GraphNode& node = graph.nodeConst(id);
        const std::vector<Port> ports = graph.nodeInputs(id);
        const std::size_t slots = std::min(ports.size(), node.sources.size());
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const uint32_t source = node.sources[slot];
            if (source == 0)
                continue;
            const uint64_t output = node.sourceOutputs[slot];
            std::string outputName =
                output == 0 ? std::string()
                            : graph.nodeOperatorConst(source).outputs().at(output).name;
            connections.push_back(
                Connection{&names.of(source), &name, ports[slot].name, std::move(outputName)});
        }
    }
    return connections;
}

void writeConnection(PrettyJsonWriter& out, const Connection& connection) {
    out.beginObject();
    out.key("from");
    out.value(*connection.from);
    out.key("input");
    out.value(connection.input);
    if (!connection.output.empty()) {
        out.key("output");
        out.value(connection.output);
    }
    out.key("to");
    out.value(*connection.to);
    out.endObject();
}

} // namespace

std::string writeGraphJson(const GraphDocument& document) {
    const NodeNames names(document);
    PrettyJsonWriter out;
    out.beginObject();
    if (!document.backdrops.empty()) {
        const json backdrops = json::parse(document.backdrops, nullptr, false);
        if (backdrops.is_array()) {
            out.key("backdrops");
            out.jsonValue(backdrops);
        }
    }
    out.key("connections");
    out.beginArray();
    for (const Connection& connection : connectionsOf(document, names))
        writeConnection(out, connection);
    out.endArray();
    out.key("nodes");
    out.beginArray();
    for (const auto& [name, id] : document.nodeIds)
        writeNode(out, document, name, id, document.graph.nodeConst(id));
    out.endArray();
    out.key("output");
    out.value(names.of(document.output));
    out.key("version");
    out.value(static_cast<long long>(schemaVersion(SchemaKind::graph)));
    out.endObject();
    return out.take();
}

} // namespace velloran
