/*
 * Works out whether a Cards node makes cards of hair, feathers or both by reading the graph's
 * JSON, without evaluating it. cardsTarget asks the node's featherMode first, and when that
 * doesn't settle it, cardsSources walks the connections upstream. The walk follows inputs that
 * carry strands or curves, marks feathers at a Propagate node or a compound containing one, and
 * marks hair where such a chain ends otherwise. Text that isn't a JSON object, or a node name the
 * graph lacks, throws std::invalid_argument.
 */
#include "cards/cardsTarget.h"

#include "graph/NodeDefinition.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/Port.h"

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>
#include <vector>

namespace velloran {
namespace {

// arrayAt returns a reference, so its empty result needs an object that outlives the call.
const nlohmann::json& emptyArray() {
    static const nlohmann::json empty = nlohmann::json::array();
    return empty;
}

const nlohmann::json& arrayAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return emptyArray();
    const auto it = object.find(key);
    return it == object.end() ? emptyArray() : *it;
}

std::string stringAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const nlohmann::json& paramsOf(const nlohmann::json& node) {
    // The shared null value fails the callers' is_object tests, so a node without "params" needs
    // no separate case.
    static const nlohmann::json none;
    const auto it = node.find("params");
    return it == node.end() ? none : *it;
}

// The node's own string value wins; otherwise the default declared by its operator applies. The
// result is empty when the type isn't registered or has no such text parameter.
std::string featherMode(const nlohmann::json& node) {
    const nlohmann::json& params = paramsOf(node);
    if (params.is_object())
        if (const auto it = params.find("featherMode"); it != params.end() && it->is_string())
            return it->get<std::string>();
    const std::string type = stringAt(node, "type");
    const OperatorRegistry& registry = OperatorRegistry::instance();
    if (!registry.contains(type))
        return {};
    for (const ParamSpec& spec : registry.create(type)->paramSpecs())
        if (spec.name == "featherMode") {
            if (const auto* text = std::get_if<std::string>(&spec.defaultValue))
                return *text;
            return {};
        }
    return {};
}

bool isStrandInput(const std::string& type) { return type == "Strands" || type == "Curves"; }

// Once this returns, findGraphNode finds the node under the same name, which cardsTarget relies on
// when it dereferences the result.
nlohmann::json parsedGraphWithNode(const std::string& graphText, const std::string& name) {
    nlohmann::json graph = parseGraphObject(graphText);
    if (!graph.is_object())
        throw std::invalid_argument("the graph is not a JSON object");
    if (findGraphNode(graph, name) == nullptr)
        throw std::invalid_argument("the graph has no node '" + name + "'");
    return graph;
}

} // namespace

nlohmann::json parseGraphObject(const std::string& text) {
    // The false turns exceptions off: broken text yields a discarded value, for which is_object is
    // false.
    return nlohmann::json::parse(text, nullptr, false);
}

// The first node of that name wins. The pointer leads into `graph`, which must outlive it
// unchanged.
const nlohmann::json* findGraphNode(const nlohmann::json& graph, const std::string& name) {
    if (!graph.is_object())
        return nullptr;
    const auto nodes = graph.find("nodes");
    if (nodes == graph.end() || !nodes->is_array())
        return nullptr;
    for (const nlohmann::json& node : *nodes)
        if (node.is_object() && node.value("name", std::string()) == name)
            return &node;
    return nullptr;
}

std::string inputPortType(const nlohmann::json& node, const std::string& input) {
    const std::string type = stringAt(node, "type");
    std::vector<Port> ports;
    // A compound's inputs come from the definition stored in its own node, so they can't be looked
    // up by type in the registry.
    if (type == "Compound") {
        const nlohmann::json& params = paramsOf(node);
        nlohmann::json definition;
        if (params.is_object())
            definition = params.value("definition", nlohmann::json());
        // The definition may be stored as text or as nested JSON; the latter is dumped, as
        // readDefinitionInputs takes text.
        ports = readDefinitionInputs(definition.is_string() ? definition.get<std::string>()
                                                            : definition.dump());
    } else if (OperatorRegistry::instance().contains(type)) {
        ports = OperatorRegistry::instance().create(type)->inputs();
    }
    for (const Port& port : ports)
        if (port.name == input)
            return portTypeName(port.type);
    return {};
}

bool definitionHasPropagate(const nlohmann::json& definition, int depth) {
    if (!definition.is_object())
        return false;
    const auto graph = definition.find("graph");
    if (graph == definition.end() || !graph->is_object())
        return false;
    for (const nlohmann::json& node : arrayAt(*graph, "nodes")) {
        const std::string type = stringAt(node, "type");
        if (type == "Propagate")
            return true;
        // The limit bounds the recursion: called with depth 0, it searches definitions at depths 0
        // to 16 and passes over deeper ones.
        if (type == "Compound" && depth <= 15 && node.is_object() && paramsOf(node).is_object() &&
            definitionHasPropagate(paramsOf(node).value("definition", nlohmann::json()), depth + 1))
            return true;
    }
    return false;
}

CardsSources cardsSources(const nlohmann::json& graph, const std::string& start) {
    CardsSources sources;
    std::vector<std::string> stack{start};
    std::set<std::string> visited;
    const nlohmann::json& connections = arrayAt(graph, "connections");
    while (!stack.empty()) {
        const std::string name = std::move(stack.back());
        stack.pop_back();
        // A node reached by several routes is handled once, which also ends the walk in a graph
        // with a cycle.
        if (!visited.insert(name).second)
            continue;
        const nlohmann::json* node = findGraphNode(graph, name);
        if (node == nullptr)
            continue;
        const std::string type = stringAt(*node, "type");
        // The walk stops at such a node, so whatever feeds it does not count as hair.
        if (type == "Propagate" ||
            (type == "Compound" && paramsOf(*node).is_object() &&
             definitionHasPropagate(paramsOf(*node).value("definition", nlohmann::json()), 0))) {
            sources.feathers = true;
            continue;
        }
        std::vector<std::string> upstream;
        for (const nlohmann::json& connection : connections)
            if (connection.value("to", std::string()) == name &&
                isStrandInput(inputPortType(*node, connection.value("input", std::string()))))
                upstream.push_back(connection.value("from", std::string()));
        // A node without connected strand inputs is where strands begin. The start is exempt, so a
        // Cards node with nothing connected reports neither source. One fed by such a node and by
        // a Propagate reports both.
        if (upstream.empty() && name != start)
            sources.hair = true;
        stack.insert(stack.end(), upstream.begin(), upstream.end());
    }
    return sources;
}

CardsSources cardsSourcesOfGraph(const std::string& graphText, const std::string& node) {
    return cardsSources(parsedGraphWithNode(graphText, node), node);
}

std::string cardsTarget(const std::string& graphText, const std::string& node) {
    const nlohmann::json graph = parsedGraphWithNode(graphText, node);
    const std::string mode = featherMode(*findGraphNode(graph, node));
    // "off" and "perVane" mean hair and "perFeather" means feathers whatever is connected; any
    // other mode, or none, leaves it to the graph.
    if (mode == "off" || mode == "perVane")
        return "hair";
    if (mode == "perFeather")
        return "feathers";
    const CardsSources sources = cardsSources(graph, node);
    if (sources.feathers && sources.hair)
        return "both";
    // Hair is also the answer when the walk found no source at all.
    return sources.feathers ? "feathers" : "hair";
}

} // namespace velloran
