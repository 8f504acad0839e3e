/*
 * Replaces a selection of nodes with one Compound node that holds them as its inner graph.
 * Connections are sorted by which ends are selected: internal ones move inside, each distinct
 * outside output becomes one Compound input with an Input node behind it, and outgoing ones are
 * attached to the Compound. The edits are made on a copy that replaces the graph near the end, so
 * an error while checking or rebuilding leaves the graph as it was.
 */
#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/detail/ConnectionChecks.h"
#include "graph/detail/joinTexts.h"
#include "graph/detail/nodePosition.h"
#include "graph/detail/removeNodes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace velloran {

namespace {

using nlohmann::json;

// One Compound input: the outside output it stands for and its name.
struct CompoundInput {
    // Source and output together are the key: connections that share both share one input.
    std::string source;
    std::string output;
    std::string name;
};

// The connections touching a selection, in graph order.
struct SelectionEdges {
    std::vector<json> internal;
    std::vector<json> incoming;
    std::vector<json> outgoing;
    // The selected nodes with an outgoing connection. As a set it counts a node once, however many
    // outside inputs it feeds.
    std::set<std::string> feeders;
};

SelectionEdges edgesOf(const json& connections, const std::set<std::string>& selected) {
    SelectionEdges edges;
    for (const json& connection : connections) {
        if (!connection.is_object())
            continue;
        // A connection with neither end selected matches no branch below and is left out.
        const bool fromInside = selected.count(connection.value("from", std::string())) > 0;
        const bool toInside = selected.count(connection.value("to", std::string())) > 0;
        if (fromInside && toInside)
            edges.internal.push_back(connection);
        else if (toInside)
            edges.incoming.push_back(connection);
        else if (fromInside) {
            edges.outgoing.push_back(connection);
            edges.feeders.insert(connection.value("from", std::string()));
        }
    }
    return edges;
}

// The node whose output the Compound gives: the one feeding the rest of the graph, else the one
// selected node feeding no other (the graph's output when it is selected).
std::string innerOutputOf(const SelectionEdges& edges, const std::vector<const json*>& nodes,
                          const std::set<std::string>& selected, const std::string& graphOutput) {
    if (edges.feeders.size() > 1)
        throw GraphError("only one of the nodes may feed the rest of the graph (" +
                         detail::joinTexts({edges.feeders.begin(), edges.feeders.end()}, ", ") +
                         " do)");
    // The Compound is reattached later without an output name, so a connection that leaves from a
    // named output could not be kept faithfully.
    for (const json& connection : edges.outgoing)
        if (const std::string output = connection.value("output", std::string()); !output.empty())
            throw GraphError(connection.value("from", std::string()) +
                             " feeds the rest of the graph from its output '" + output +
                             "': a group gives its node's first output only");
    if (edges.feeders.size() == 1)
        return *edges.feeders.begin();
    if (selected.count(graphOutput) > 0)
        return graphOutput;
    // Nothing leaves the selection here. With a feeding b, only b feeds no other and is the
    // output; two unconnected nodes give two candidates and a closed cycle none, and both cases
    // throw.
    std::set<std::string> feedingInside;
    for (const json& connection : edges.internal)
        feedingInside.insert(connection.value("from", std::string()));
    std::vector<std::string> sinks;
    for (const json* node : nodes)
        if (std::string name = node->value("name", std::string()); feedingInside.count(name) == 0)
            sinks.push_back(std::move(name));
    if (sinks.size() != 1)
        throw GraphError("the nodes need one output node");
    return sinks.front();
}

// A fresh input name: the one given unless it names an input already or its Input node would
// take a selected node's name; then it is followed by 1, 2, 3 ... until neither holds.
std::string freeInputName(const std::string& chosen, const std::vector<CompoundInput>& inputs,
                          const std::set<std::string>& selected) {
    const auto clashes = [&](const std::string& name) {
        // The Input node is named "in_" plus the input's name and sits beside the selected nodes
        // in the inner graph, so its name must differ from theirs.
        return selected.count("in_" + name) > 0 ||
               std::any_of(inputs.begin(), inputs.end(),
                           [&](const CompoundInput& input) { return input.name == name; });
    };
    if (!clashes(chosen))
        return chosen;
    for (uint64_t n = 1;; ++n)
        if (std::string candidate = chosen + std::to_string(n); !clashes(candidate))
            return candidate;
}

} // namespace

std::string GraphJson::collapseToCompound(const std::vector<std::string>& names,
                                          const std::string& name) {
    // Going through the graph's nodes, not the given names, keeps graph order, ignores names that
    // match no node and takes a repeated name once.
    const std::set<std::string> wanted(names.begin(), names.end());
    std::set<std::string> selected;
    // These pointers lead into this graph's own node list, which must not change while they are in
    // use.
    std::vector<const json*> selectedNodes;
    for (const json& node : nodesView())
        if (node.is_object() && wanted.count(node.value("name", std::string())) > 0) {
            selected.insert(node.value("name", std::string()));
            selectedNodes.push_back(&node);
        }
    if (selectedNodes.empty())
        throw GraphError("nothing to collapse");

    // The output is settled before anything is built, so a selection that cannot be grouped is
    // refused early.
    const SelectionEdges edges = edgesOf(connectionsView(), selected);
    const std::string graphOutput = outputNode();
    const std::string innerOutput = innerOutputOf(edges, selectedNodes, selected, graphOutput);

    json innerNodes = json::array();
    for (const json* node : selectedNodes)
        innerNodes.push_back(*node);
    json innerConnections(edges.internal);
    json definitionInputs = json::array();
    std::vector<CompoundInput> inputs;
    for (const json& connection : edges.incoming) {
        const std::string source = connection.value("from", std::string());
        const std::string output = connection.value("output", std::string());
        const std::string input = connection.value("input", std::string());
        // When one output feeds input "x" of b and "y" of c, the first connection makes an input
        // "x" and the second finds it again, giving two inner connections from "in_x".
        auto record = std::find_if(inputs.begin(), inputs.end(), [&](const CompoundInput& in) {
            return in.source == source && in.output == output;
        });
        if (record == inputs.end()) {
            const bool inputNameTaken =
                std::any_of(inputs.begin(), inputs.end(),
                            [&](const CompoundInput& in) { return in.name == input; });
            // The fed input's name is preferred. If noise1 and noise2 both feed an "amount", the
            // inputs become "amount" and "noise2", or "noise2_mask" when the second comes from an
            // output "mask". freeInputName numbers the choice if it still clashes.
            const std::string chosen = !inputNameTaken  ? input
                                       : output.empty() ? source
                                                        : source + "_" + output;
            const std::string inputName = freeInputName(chosen, inputs, selected);
            const std::string type = outputType(source, output);
            definitionInputs.push_back({{"name", inputName}, {"type", type}});
            innerNodes.push_back({{"name", "in_" + inputName},
                                  {"type", "Input"},
                                  {"params", {{"name", inputName}, {"type", type}}}});
            inputs.push_back(CompoundInput{source, output, inputName});
            // push_back may have moved the vector's storage, so the iterator is taken anew before
            // it is used below.
            record = std::prev(inputs.end());
        }
        // No output is named here: the Input node already stands for the one outside output.
        innerConnections.push_back({{"from", "in_" + record->name},
                                    {"to", connection.value("to", std::string())},
                                    {"input", input}});
    }

    // The Compound is placed at the mean position, so nodes at (0, 0) and (100, 50) put it at (50,
    // 25). The selection is not empty here, so the division is sound.
    double x = 0.0;
    double y = 0.0;
    for (const json* node : selectedNodes) {
        const detail::NodePosition position = detail::nodePosition(*node);
        x += position.x;
        y += position.y;
    }
    x /= static_cast<double>(selectedNodes.size());
    y /= static_cast<double>(selectedNodes.size());

    const json definition = {{"graph",
                              {{"version", 1},
                               {"nodes", std::move(innerNodes)},
                               {"connections", std::move(innerConnections)},
                               {"output", innerOutput}}},
                             {"inputs", std::move(definitionInputs)},
                             {"expose", json::object()}};

    // The selected nodes go first, so uniqueName and addNode see a graph without them.
    GraphJson work(*this);
    detail::removeNodes(work, {selected.begin(), selected.end()});
    const std::string compound =
        work.addNode("Compound", name.empty() ? work.uniqueName("compound") : name,
                     json{{"definition", definition}}.dump(), x, y);
    // The session starts after the Compound is added because every connection made below has it at
    // one end.
    detail::ConnectionSession session(work);
    for (const CompoundInput& input : inputs)
        detail::connectChecked(work, session, input.source, compound, input.name, input.output);
    for (const json& connection : edges.outgoing)
        detail::connectChecked(work, session, compound, connection.value("to", std::string()),
                               connection.value("input", std::string()), std::string());
    // The graph's output was read before the removal; if it moved inside, the Compound takes its
    // place.
    if (selected.count(graphOutput) > 0)
        work.setOutput(compound);

    // The names are copied now because the assignment below discards the nodes that selectedNodes
    // points to.
    std::vector<std::string> moved;
    for (const json* node : selectedNodes)
        moved.push_back(node->value("name", std::string()));
    *this = std::move(work);
    // In a Compound named "group", clump1 is noted as "group/clump1".
    for (const std::string& movedName : moved)
        noteRename(movedName, compound + "/" + movedName);
    return compound;
}

} // namespace velloran
