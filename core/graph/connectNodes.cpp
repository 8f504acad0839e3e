#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/ValueKind.h"
#include "graph/describeNode.h"
#include "graph/detail/joinTexts.h"
#include "graph/operatorCatalogue.h"
#include "graph/upstreamNodes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace velloran {

namespace {

using nlohmann::json;

// The output port of a described node; the first when no name is given (the library's
// out-of-range error for a node of no outputs).
const json& outputPort(const json& description, const std::string& node,
                       const std::string& output) {
    const json& outputs = description.at("outputs");
    if (output.empty())
        return outputs.at(0);
    std::vector<std::string> names;
    for (const json& port : outputs) {
        std::string name = port.value("name", std::string());
        if (name == output)
            return port;
        names.push_back(std::move(name));
    }
    throw GraphError(node + " has no output " + quoted(output) + " (" +
                     detail::joinTexts(names, ", ") + ")");
}

const json& inputPort(const json& description, const std::string& node, const std::string& input) {
    for (const json& port : description.at("inputs"))
        if (port.value("name", std::string()) == input)
            return port;
    throw GraphError(node + " has no input " + quoted(input));
}

std::string resolvedOutputType(const GraphJson& graph, const std::string& node,
                               const json& description, const json& port,
                               std::set<std::string>& visited);

// What the node's output gives, resolved through Curves pass-throughs.
std::string resolvedOutputType(const GraphJson& graph, const std::string& node,
                               const std::string& output, std::set<std::string>& visited) {
    const json description = graph.nodeDescription(node);
    return resolvedOutputType(graph, node, description, outputPort(description, node, output),
                              visited);
}

std::string resolvedOutputType(const GraphJson& graph, const std::string& node,
                               const json& description, const json& port,
                               std::set<std::string>& visited) {
    std::string type = port.value("type", std::string());
    if (type != "Curves" || !visited.insert(node).second)
        return type;
    for (const json& input : description.value("inputs", json::array())) {
        if (input.value("type", std::string()) != "Curves")
            continue;
        std::string sourceOutput;
        const std::string source =
            graph.inputSource(node, input.value("name", std::string()), &sourceOutput);
        return source.empty() ? type : resolvedOutputType(graph, source, sourceOutput, visited);
    }
    return type;
}

// A port type in words for messages.
std::string typeWords(const std::string& type, const json& port) {
    if (type == "Strands")
        return "strands";
    if (type == "Guides")
        return "guides";
    if (type == "Curves")
        return "strands or guides";
    if (type == "Value") {
        const std::string kind = port.value("valueKind", std::string("any"));
        return kind == "any" ? "a Value" : "a " + kind + " Value";
    }
    return type;
}

bool kindsConnect(const json& output, const json& input, const std::string& inputType) {
    const ValueKind given = valueKindFromName(output.value("valueKind", std::string("any")));
    const ValueKind taken =
        valueKindFromName(inputType == "Field" ? std::string("number")
                                               : input.value("valueKind", std::string("any")));
    return valueKindsCompatible(given, taken);
}

} // namespace

json GraphJson::findInput(const std::string& node, const std::string& input) const {
    return inputPort(nodeDescription(node), node, input);
}

json GraphJson::findOutput(const std::string& node, const std::string& output) const {
    return outputPort(nodeDescription(node), node, output);
}

std::string GraphJson::outputType(const std::string& node, const std::string& output) const {
    std::set<std::string> visited;
    return resolvedOutputType(*this, node, output, visited);
}

std::string GraphJson::inputSource(const std::string& node, const std::string& input,
                                   std::string* output) const {
    for (const json& connection : connectionsView()) {
        if (connection.value("to", std::string()) != node ||
            connection.value("input", std::string()) != input)
            continue;
        if (output)
            *output = connection.value("output", std::string());
        return connection.value("from", std::string());
    }
    return {};
}

void GraphJson::connectInput(const std::string& from, const std::string& to,
                             const std::string& input, const std::string& output) {
    const json target = findInput(to, input);
    const json source = nodeDescription(from);
    const json& port = outputPort(source, from, output);
    std::set<std::string> visited;
    const std::string given = resolvedOutputType(*this, from, source, port, visited);
    const std::string taken = target.value("type", std::string());

    const std::size_t outputCount = source.at("outputs").size();
    const std::string label = !output.empty() && outputCount > 1 ? from + "." + output : from;
    if (given == "Field" && taken == "Value")
        throw GraphError("cannot connect " + label + " to " + to + "." + input +
                         ": it gives a value per strand (a Field), and " + input +
                         " takes one value for the whole node (drive it with a Value node, or "
                         "an Expression set to give a value)");
    if (!typesConnectable(given, taken) || (given == "Value" && !kindsConnect(port, target, taken)))
        throw GraphError(
            "cannot connect " + label + " (it gives " + typeWords(given, port) + ") to " + to +
            "." + input + " (it takes " +
            (taken == "Field" ? std::string("a Field or a number") : typeWords(taken, target)) +
            ")");
    if (from == to || upstreamNodes(document(), from).count(to) > 0)
        throw GraphError("connecting " + from + " to " + to + " would create a cycle");

    disconnectInput(to, input);
    json connection = {{"from", from}, {"to", to}, {"input", input}};
    const std::string portName = port.value("name", std::string());
    if (portName != source.at("outputs").at(0).value("name", std::string()))
        connection["output"] = portName;
    connections().push_back(std::move(connection));
}

bool GraphJson::connectNodes(const std::string& from, const std::string& to,
                             const std::string& input, const std::string& output) {
    connectInput(from, to, input, output);
    if (input != "centers")
        return false;
    json& node = findNode(to);
    if (node.value("type", std::string()) != "Clump")
        return false;
    json& params = node["params"];
    if (!params.is_object())
        params = json::object();
    // "pick" chooses centres among the strands and would ignore the new connection.
    const auto centersFrom = params.find("centersFrom");
    if (centersFrom != params.end() && !(centersFrom->is_string() && *centersFrom == "pick"))
        return false;
    params["centersFrom"] = "inputPoints";
    return true;
}

bool GraphJson::disconnectInput(const std::string& node, const std::string& input) {
    const auto feedsInput = [&](const json& connection) {
        return connection.value("to", std::string()) == node &&
               connection.value("input", std::string()) == input;
    };
    const json& view = connectionsView();
    if (std::none_of(view.begin(), view.end(), feedsInput))
        return false;
    json::array_t& list = connections().get_ref<json::array_t&>();
    list.erase(std::remove_if(list.begin(), list.end(), feedsInput), list.end());
    return true;
}

} // namespace velloran
