/*
 * Replaces a Compound node by the nodes of its inner graph and returns their new names. Exposed
 * values are first written into a copy of the inner nodes, and the outer connections are sorted
 * into what feeds the Compound and what reads it. The inner nodes then join a working copy of the
 * graph, without the Compound and under free names. Inner Input nodes are not carried over; links
 * from them become links from whatever fed the Compound. The working copy replaces this graph only
 * at the end, so a failed check before that leaves it as it was.
 */
#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/OperatorRegistry.h"
#include "graph/describeNode.h"
#include "graph/detail/ConnectionChecks.h"
#include "graph/detail/nodePosition.h"
#include "graph/detail/uniqueNames.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace velloran {

namespace {

using nlohmann::json;

// Inner nodes without a stored position are laid out diagonally this far apart.
constexpr double kUnplacedStep = 40.0;

// An outside output: node and output name, both empty for nothing.
using Source = std::pair<std::string, std::string>;

bool isInputNode(const json& node) { return node.value("type", std::string()) == "Input"; }

// The Compound's definition; a "params" that is not an object holds none.
json definitionOf(const json& compound) {
    const auto params = compound.find("params");
    return params != compound.end() && !params->is_object() ? json::object()
                                                            : nodeDefinition(compound);
}

// The Compound's params' values of its exposed params, written into the inner nodes they target.
void applyExposedValues(json& inner, const json& definition, const json& compound) {
    const json expose = definition.value("expose", json::object());
    const json params = compound.value("params", json::object());
    if (!expose.is_object() || !params.is_object())
        return;
    for (const auto& [exposed, target] : expose.items()) {
        // A param without a value on the Compound leaves the inner node's own value alone.
        if (!target.is_string() || !params.contains(exposed))
            continue;
        const std::string path = target.get<std::string>();
        // Only the first dot splits: "noise.a.b" means node "noise" and param "a.b". Without a
        // dot, substr(0, npos) takes the whole path as the node name.
        const std::size_t dot = path.find('.');
        const std::string nodeName = path.substr(0, dot);
        const std::string param = dot == std::string::npos ? std::string() : path.substr(dot + 1);
        for (json& node : inner)
            if (node.value("name", std::string()) == nodeName) {
                // The subscript adds a null "params" when there is none, which the next check
                // turns into an object.
                json& values = node["params"];
                if (!values.is_object())
                    values = json::object();
                values[param] = params[exposed];
            }
    }
}

detail::NodePosition meanPlacedPosition(const json& inner, detail::NodePosition fallback) {
    detail::NodePosition sum;
    int placed = 0;
    // Input nodes are left out because they are not carried over, and nodes without "ui" because
    // they are placed by index; counting either would shift the mean.
    for (const json& node : inner)
        if (!isInputNode(node) && node.contains("ui")) {
            const detail::NodePosition position = detail::nodePosition(node);
            sum.x += position.x;
            sum.y += position.y;
            ++placed;
        }
    if (placed == 0)
        return fallback;
    return detail::NodePosition{sum.x / placed, sum.y / placed};
}

} // namespace

std::vector<std::string> GraphJson::expandCompound(const std::string& name) {
    const json* compound = nullptr;
    // The search does not stop at a match, so of several nodes with this name the last is taken.
    for (const json& node : nodesView())
        if (node.is_object() && node.value("name", std::string()) == name)
            compound = &node;
    if (!compound)
        throw GraphError("no node named " + quoted(name));
    if (compound->value("type", std::string()) != "Compound")
        throw GraphError(name + " is not a Compound");

    const json definition = definitionOf(*compound);
    const json graph = definition.value("graph", json::object());
    json inner = graph.value("nodes", json::array());
    for (const json& node : inner)
        if (const std::string type = node.value("type", std::string());
            !OperatorRegistry::instance().contains(type))
            throw GraphError("unknown operator type " + quoted(type));
    applyExposedValues(inner, definition, *compound);

    const std::string innerOutput = graph.value("output", std::string());
    // An Input node does not count as the output: it disappears in the expansion and could not
    // stand in for the Compound's result.
    if (std::none_of(inner.begin(), inner.end(), [&](const json& node) {
            return !isInputNode(node) && node.value("name", std::string()) == innerOutput;
        }))
        throw GraphError(name + " has no output node inside");

    // Keyed by the Compound's input name; of several connections to one input the last counts.
    std::map<std::string, Source> inputSources;
    std::vector<json> outgoing;
    for (const json& connection : connectionsView()) {
        if (connection.value("to", std::string()) == name)
            inputSources[connection.value("input", std::string())] = {
                connection.value("from", std::string()), connection.value("output", std::string())};
        if (connection.value("from", std::string()) == name)
            outgoing.push_back(connection);
    }

    const detail::NodePosition centre = detail::nodePosition(*compound);
    const detail::NodePosition mean = meanPlacedPosition(inner, centre);
    // Noted now, to be passed on to the inner output node once that has its new name.
    const bool wasOutput = outputNode() == name;

    GraphJson work(*this);
    work.removeNode(name);
    work.createdNames().clear();
    std::set<std::string> taken;
    // Collected after the removal, so the Compound's own name is free for an inner node.
    for (const json& node : work.nodesView())
        if (node.is_object())
            taken.insert(node.value("name", std::string()));

    // Input node name to the outside source of the Compound input it stands for.
    std::map<std::string, Source> fedBy;
    std::vector<std::pair<std::string, std::string>> newNames;
    for (std::size_t j = 0; j < inner.size(); ++j) {
        json& node = inner[j];
        const std::string innerName = node.value("name", std::string());
        if (isInputNode(node)) {
            const json params = node.value("params", json::object());
            const auto input = params.is_object() ? params.find("name") : params.end();
            // An Input node without a text "name" param stands for the input "strands".
            const std::string standsFor = input != params.end() && input->is_string()
                                              ? input->get<std::string>()
                                              : std::string("strands");
            const auto source = inputSources.find(standsFor);
            // An input that nothing feeds gets an empty source, and links from it are left out
            // below.
            fedBy[innerName] = source == inputSources.end() ? Source{} : source->second;
            continue;
        }
        // Each new name joins the taken ones at once, so two inner nodes cannot end up with the
        // same one.
        std::string newName = detail::uniqueNameAmong(taken, innerName);
        taken.insert(newName);
        // j counts Input nodes too, so an unplaced node at index 2 goes 80 right of and 80 below
        // the Compound's coordinates, whatever stood before it.
        const double step = kUnplacedStep * static_cast<double>(j);
        const detail::NodePosition at = detail::nodePosition(node);
        // A placed node keeps its offset from the mean: with the mean at (100, 50) and the
        // Compound at (300, 200), a node at (120, 50) goes to (320, 200). The right side of an
        // assignment is evaluated first since C++17, so contains still sees the node before the
        // subscript adds "ui".
        node["ui"] = node.contains("ui")
                         ? json{{"x", at.x - mean.x + centre.x}, {"y", at.y - mean.y + centre.y}}
                         : json{{"x", centre.x + step}, {"y", centre.y + step}};
        node["name"] = newName;
        if (!node["params"].is_object())
            node["params"] = json::object();
        // inner[j] is emptied by the move, so later steps find the nodes through newNames.
        work.nodes().push_back(std::move(node));
        newNames.emplace_back(innerName, std::move(newName));
    }

    // Gives empty text for a name that was not carried over, Input nodes included.
    const auto newNameOf = [&](const std::string& innerName) {
        for (const auto& [was, now] : newNames)
            if (was == innerName)
                return now;
        return std::string();
    };
    // Links are made only after all nodes are in, because one may name a node that stands later in
    // the list.
    detail::ConnectionSession session(work);
    for (const json& connection : graph.value("connections", json::array())) {
        const std::string from = connection.value("from", std::string());
        const std::string to = connection.value("to", std::string());
        const auto fed = fedBy.find(from);
        // A link from an Input node takes over the outer source with that source's own output
        // name: "a" feeding the Compound and the Input feeding "blur" become "a" feeding "blur".
        const Source source =
            fed != fedBy.end() ? fed->second
                               : Source{newNameOf(from), connection.value("output", std::string())};
        const std::string target = newNameOf(to);
        if (target.empty())
            throw GraphError(name + " links " + from + " to a node it does not hold (" + to + ")");
        // An unfed Compound input leaves the inner nodes it fed unfed.
        if (!source.first.empty())
            detail::connectChecked(work, session, source.first, target,
                                   connection.value("input", std::string()), source.second);
    }
    const std::string outputNew = newNameOf(innerOutput);
    // Each reader of the Compound keeps its input and is now fed by the inner output node.
    for (const json& connection : outgoing)
        detail::connectChecked(work, session, outputNew, connection.value("to", std::string()),
                               connection.value("input", std::string()), std::string());
    if (wasOutput)
        work.setOutput(outputNew);

    // The move replaces the whole object, so the renames noted earlier are set aside, put back,
    // and only then extended with the new ones.
    std::vector<Rename> renames = createdNames();
    *this = std::move(work);
    createdNames() = std::move(renames);
    std::vector<std::string> result;
    for (const auto& [innerName, newName] : newNames) {
        // For a Compound "hair" and an inner node "Noise" this notes "hair/Noise" as renamed to
        // "noise", if that was free.
        noteRename(name + "/" + innerName, newName);
        result.push_back(newName);
    }
    return result;
}

} // namespace velloran
