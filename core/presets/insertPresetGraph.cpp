/*
 * Inserts the look of a preset, the nodes between its strands source and its Output, into another
 * graph as a single Compound. insertPresetGraph has readLook cut those nodes into a definition
 * whose Input nodes stand for what the look reads from outside, then finds the anchor in the
 * target, makes room beside it, adds the Compound and connects it. The target is edited as JSON
 * first and as a GraphJson from then on, so layout changes must come before that parse. Failures
 * throw, and the caller's graph text is left as it was.
 */
#include "presets/insertPresetGraph.h"

#include "graph/GraphJson.h"
#include "graph/graphNodeLookups.h"
#include "graph/nodeCatalogJson.h"
#include "graph/parsePresetObject.h"
#include "presets/chooseExposedParams.h"
#include "presets/detail/jsonTextString.h"
#include "presets/presetJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velloran {

namespace {

using Json = nlohmann::ordered_json;

// Used both to shift nodes and to place the Compound, so it lands in the gap: with the anchor at
// 100, a node at 340 moves to 580 and the Compound takes 340.
constexpr double layoutSpacing = 240.0;
// Ends the walk up the strands inputs when connections form a loop.
constexpr int longestSourceWalk = 4096;

// One node outside the look that the look reads.
struct OutsideNode {
    std::string name;
    std::string type;
};

// The look of a preset, read from its graph.
struct Look {
    Json params;                      // the Compound's params
    std::vector<OutsideNode> outside; // in the order the preset's connections reach them
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// The array member, or an empty array when it is missing or of another kind.
const Json& arrayMember(const Json& object, const char* key) {
    static const Json empty = Json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

// The connection's text member, missing read as empty; the JSON library's type error for a
// connection that is no object or a member of another kind.
std::string connectionText(const Json& connection, const char* key) {
    return connection.value(key, std::string());
}

// A named output wins; otherwise the nodes are searched, and with several of type Output the last
// one counts. Empty when there is none.
std::string presetOutputName(const Json& preset) {
    std::string output = detail::jsonTextString(preset, "output");
    if (output.empty())
        for (const Json& node : arrayMember(preset, "nodes"))
            if (node.is_object() && detail::jsonTextString(node, "type") == "Output")
                output = detail::jsonTextString(node, "name");
    return output;
}

// What feeds the output, less what feeds the source, less both ends. If nodeSources gives scalp,
// grow, curl, clump for the output and scalp for the source grow, then curl and clump remain.
std::set<std::string> lookNames(const GraphJson& preset, const std::string& output,
                                const std::string& source) {
    std::set<std::string> look;
    for (std::string& name : preset.nodeSources(output))
        look.insert(std::move(name));
    for (const std::string& name : preset.nodeSources(source))
        look.erase(name);
    look.erase(source);
    look.erase(output);
    return look;
}

// Node and param carry the same name, which readLook also lists among the definition's inputs, so
// the three must stay equal.
Json inputNode(const std::string& name, const std::string& type) {
    return Json{{"name", name}, {"type", "Input"}, {"params", {{"name", name}, {"type", type}}}};
}

// The original's output member is left out on purpose: it names a port of the outside node, and an
// Input node now stands in that place.
Json rewiredConnection(const std::string& from, const Json& connection) {
    return Json{{"from", from},
                {"to", connectionText(connection, "to")},
                {"input", connectionText(connection, "input")}};
}

// The value the inner node has for the param: its own, else its type's default (null when
// none).
Json innerParamValue(const Json& node, const std::string& param) {
    const auto params = node.find("params");
    if (params != node.end() && params->is_object())
        if (const auto value = params->find(param); value != params->end())
            return *value;
    // A type or param the catalogue does not describe ends in null, which is then the Compound's
    // value.
    if (const Json* spec = catalogParamSpec(detail::jsonTextString(node, "type"), param))
        return spec->value("default", Json());
    return Json();
}

// Each exposed param joins the definition's "expose" and the Compound's params with its value.
void exposeParams(Json& params, const Json& presetObject) {
    Json& definition = params.at("definition");
    // Names an exposed param may not get. One called definition would overwrite the look itself
    // when the values are written into params, and the input names added below would clash with
    // the Compound's inputs.
    std::set<std::string> taken{"definition", "repeat"};
    for (const Json& input : definition.at("inputs"))
        taken.insert(detail::jsonTextString(input, "name"));
    const Json& graph = definition.at("graph");
    std::vector<std::pair<std::string, Json>> values;
    Json& expose = definition.at("expose");
    for (const ExposedParam& exposed :
         chooseExposedParams(presetObject, graph.at("nodes"), std::move(taken))) {
        // Maps the Compound's param to its inner one, for example size to Curl.size.
        expose[exposed.name] = exposed.node + "." + exposed.param;
        if (const Json* node = findGraphNode(graph, exposed.node))
            values.emplace_back(exposed.name, innerParamValue(*node, exposed.param));
    }
    // Added last: a new member of the params moves the definition.
    for (auto& [name, value] : values)
        params[name] = std::move(value);
}

// Builds the Compound's params from the preset text, throwing when the preset has no usable look.
Look readLook(const std::string& presetText, std::optional<double> targetSize) {
    const Json presetObject = parsePresetObject(presetText);
    const GraphJson preset = parseGraphJson(presetGraph(presetObject, targetSize).dump());
    // Read back from the GraphJson's own text, so that the JSON searched here and the GraphJson
    // asked for sources and types describe the same graph.
    const Json graph = Json::parse(preset.text());
    const std::string output = presetOutputName(graph);
    if (output.empty() || findGraphNode(graph, output) == nullptr)
        fail("the preset has no Output node");
    const std::string feeder = feedingNode(graph, output, "strands");
    if (feeder.empty())
        fail("nothing feeds the preset's Output");
    const std::string source = lookSourceNode(graph, feeder);
    // The walk stopped where it began, so there is nothing between source and Output.
    if (source == feeder)
        fail("the preset has no look nodes between its sources and its Output to insert");
    const std::set<std::string> look = lookNames(preset, output, source);
    if (look.count("strands") != 0)
        fail("the preset's look has a node named strands, which its input needs");

    // The nodes and inputs both start with strands, the input that takes the place of the preset's
    // source.
    Json nodes = Json::array({inputNode("strands", "Strands")});
    Json inputs = Json::array({Json{{"name", "strands"}, {"type", "Strands"}}});
    Json connections = Json::array();
    for (const Json& node : arrayMember(graph, "nodes"))
        if (node.is_object() && look.count(detail::jsonTextString(node, "name")) != 0)
            nodes.push_back(node);
    Look result;
    for (const Json& connection : arrayMember(graph, "connections")) {
        const std::string from = connectionText(connection, "from");
        // Links into the source, into nodes above it and into the Output are dropped; the
        // definition's output member names the feeder instead.
        if (look.count(connectionText(connection, "to")) == 0)
            continue;
        if (look.count(from) != 0) {
            connections.push_back(connection);
            continue;
        }
        if (from == source) {
            connections.push_back(rewiredConnection("strands", connection));
            continue;
        }
        // An outside node read several times gets one input and one Input node, while each of its
        // links is still rewired. If scalp feeds both grow and clump, and grow is the source,
        // clump's link makes scalp such an input.
        const bool known = std::any_of(result.outside.begin(), result.outside.end(),
                                       [&](const OutsideNode& node) { return node.name == from; });
        if (!known) {
            if (from == "strands")
                fail("the preset's look reads a node named strands, which its input needs");
            const std::string portType =
                preset.outputType(from, connectionText(connection, "output"));
            const Json* node = findGraphNode(graph, from);
            inputs.push_back(Json{{"name", from}, {"type", portType}});
            nodes.push_back(inputNode(from, portType));
            result.outside.push_back(
                {from, node != nullptr ? detail::jsonTextString(*node, "type") : ""});
        }
        connections.push_back(rewiredConnection(from, connection));
    }
    result.params = {{"definition",
                      {{"graph",
                        {{"version", 1},
                         {"nodes", std::move(nodes)},
                         {"connections", std::move(connections)},
                         {"output", feeder}}},
                       {"inputs", std::move(inputs)},
                       {"expose", Json::object()}}}};
    // Comes last, as it looks up the nodes and inputs in the finished definition.
    exposeParams(result.params, presetObject);
    return result;
}

// The node to insert after. Picking the output counts as picking nothing, and the node feeding the
// output's strands is used instead.
std::string anchorName(const Json& target, const std::string& picked) {
    const std::string output = detail::jsonTextString(target, "output");
    if (!picked.empty() && picked != output)
        return picked;
    if (output.empty())
        fail("the graph has no Output to insert before: pick a node to insert after");
    std::string anchor = feedingNode(target, output, "strands");
    if (anchor.empty())
        fail("nothing feeds the graph's Output: pick a node to insert after");
    return anchor;
}

// The anchor's place; every node right of it moves one spacing further right. None when the
// anchor has no place of its own: the graph view lays such nodes out by their links.
std::optional<std::pair<double, double>> makeRoomAfter(Json& target, const Json& anchor) {
    const auto ui = anchor.find("ui");
    if (ui == anchor.end() || !ui->is_object())
        return std::nullopt;
    // A missing coordinate reads as 0, here and for the other nodes.
    const double x = ui->value("x", 0.0);
    const double y = ui->value("y", 0.0);
    const auto nodes = target.find("nodes");
    if (nodes == target.end() || !nodes->is_array())
        return std::pair{x, y};
    for (Json& node : *nodes) {
        if (!node.is_object())
            continue;
        const auto nodeUi = node.find("ui");
        if (nodeUi == node.end() || !nodeUi->is_object())
            continue;
        const double nodeX = nodeUi->value("x", 0.0);
        // Strictly greater, so the anchor and nodes in its own column stay put.
        if (nodeX > x)
            (*nodeUi)["x"] = nodeX + layoutSpacing;
    }
    return std::pair{x, y};
}

// The target connections reading the anchor's strands, as (node, input).
std::vector<std::pair<std::string, std::string>> strandsConsumers(const Json& target,
                                                                  const std::string& anchor) {
    std::vector<std::pair<std::string, std::string>> consumers;
    for (const Json& connection : arrayMember(target, "connections")) {
        const std::string output = connectionText(connection, "output");
        // A link without an output name counts as reading strands; links to the anchor's other
        // outputs are left alone.
        if (connectionText(connection, "from") == anchor && (output.empty() || output == "strands"))
            consumers.emplace_back(connectionText(connection, "to"),
                                   connectionText(connection, "input"));
    }
    return consumers;
}

// The first node of the type, empty when the graph has none.
std::string firstNodeOfType(const GraphJson& graph, const std::string& type) {
    for (const std::string& name : graph.nodeNames())
        if (graph.nodeType(name) == type)
            return name;
    return {};
}

} // namespace

// Follows the strands inputs upstream until a node of role source or grow. A node that is missing
// or has nothing feeding its strands ends the walk too, so the result may be the start itself or a
// name the graph lacks.
std::string lookSourceNode(const Json& graph, const std::string& start) {
    std::string current = start;
    for (int steps = 0;;) {
        const Json* node = findGraphNode(graph, current);
        if (node == nullptr)
            return current;
        const std::string role = nodeTypeRole(detail::jsonTextString(*node, "type"));
        if (role == "source" || role == "grow")
            return current;
        std::string up = feedingNode(graph, current, "strands");
        if (up.empty())
            return current;
        current = std::move(up);
        if (++steps >= longestSourceWalk)
            return current;
    }
}

std::string insertPresetGraph(const std::string& graphText, const std::string& presetText,
                              std::optional<double> targetSize, const std::string& anchor,
                              const std::string& nameBase, std::string* createdName) {
    // Read before the target is touched, so a preset without a usable look fails first.
    const Look look = readLook(presetText, targetSize);

    Json target = parsePresetObject(graphText);
    const std::string after = anchorName(target, anchor);
    const Json* anchorNode = findGraphNode(target, after);
    if (anchorNode == nullptr)
        fail("no node named " + after + " to insert after");
    const std::optional<std::pair<double, double>> place = makeRoomAfter(target, *anchorNode);
    // Gathered before the Compound is connected: afterwards it would be a reader of the anchor
    // itself and be linked to its own output.
    const auto consumers = strandsConsumers(target, after);
    GraphJson graph = parseGraphJson(target.dump());
    if (graph.outputType(after, {}) != "Strands")
        fail(after + " gives no strands to insert the look after");
    // Matched by type, not name: the first node of that type in the target serves. All are found
    // before the Compound is added, and the list runs parallel to look.outside, which the last
    // loop relies on.
    std::vector<std::string> outsideSources;
    for (const OutsideNode& node : look.outside) {
        std::string source = firstNodeOfType(graph, node.type);
        if (source.empty())
            fail("the preset's look reads a " + node.type + " node (" + node.name +
                 ") this graph has none of");
        outsideSources.push_back(std::move(source));
    }

    // An empty base falls back to look, and uniqueName settles the final name.
    const std::string name = graph.uniqueName(nameBase.empty() ? std::string("look") : nameBase);
    if (place) {
        graph.addNode("Compound", name, look.params.dump(), place->first + layoutSpacing,
                      place->second);
    } else {
        // Placed among nodes the view lays out, it would cover the one laid out there.
        graph.addNode("Compound", name, look.params.dump());
        graph.nodes().back().erase("ui");
    }
    // If width read curl and curl is the anchor, width's input now gets the Compound and the
    // Compound's strands input gets curl.
    for (const auto& [node, input] : consumers)
        graph.connectInput(name, node, input);
    graph.connectInput(after, name, "strands");
    for (std::size_t i = 0; i < look.outside.size(); ++i)
        graph.connectInput(outsideSources[i], name, look.outside[i].name);
    // Null when the caller has no use for the name.
    if (createdName != nullptr)
        *createdName = name;
    return graph.text();
}

} // namespace velloran
