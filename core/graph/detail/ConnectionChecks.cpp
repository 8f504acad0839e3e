/*
 * Vets one connection between two nodes and then makes it, reading the graph through a session
 * that keeps what it has already worked out. The node index, the connection records and each
 * node's description are built on first need and serve the later calls. connectChecked resolves
 * both ports, compares their types and value kinds and looks for a cycle, and only after all of
 * that does replaceConnection change the graph. Names or connections of an unexpected JSON kind
 * switch the session over to scanning the graph itself.
 */
#include "graph/detail/ConnectionChecks.h"

#include "graph/GraphError.h"
#include "graph/GraphJson.h"
#include "graph/ValueKind.h"
#include "graph/describeNode.h"
#include "graph/detail/joinTexts.h"
#include "graph/detail/textMember.h"
#include "graph/operatorCatalogue.h"
#include "graph/upstreamNodes.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran {

namespace {

using nlohmann::json;

// A port type in words for messages.
std::string typeWords(const std::string& type, const json& port) {
    if (type == "Strands")
        return "strands";
    if (type == "Guides")
        return "guides";
    if (type == "Curves")
        return "strands or guides";
    if (type == "Value") {
        // A port without a valueKind counts as any and reads "a Value", while the kind number
        // reads "a number Value".
        const std::string kind = port.value("valueKind", std::string("any"));
        return kind == "any" ? "a Value" : "a " + kind + " Value";
    }
    return type;
}

// Compares the value kinds of two ports whose types already connect. A Field input takes numbers
// whatever valueKind it carries; for other inputs a missing valueKind means any.
bool kindsConnect(const json& output, const json& input, const std::string& inputType) {
    const ValueKind given = valueKindFromName(output.value("valueKind", std::string("any")));
    const ValueKind taken =
        valueKindFromName(inputType == "Field" ? std::string("number")
                                               : input.value("valueKind", std::string("any")));
    return valueKindsCompatible(given, taken);
}

} // namespace

namespace detail {

ConnectionSession::ConnectionSession(const GraphJson& graph) : graph_(graph) {}

// Finds a node through an index built on the first call. The index points into the graph's own
// JSON, so adding, removing or moving nodes during the session would leave the pointers dangling.
const json& ConnectionSession::node(const std::string& name) {
    if (!nodes_ && !irregularNodes_) {
        nodes_.emplace();
        for (const json& node : graph_.nodesView()) {
            if (!node.is_object())
                continue;
            const auto named = node.find("name");
            if (named != node.end() && !named->is_string()) {
                irregularNodes_ = true;
                break;
            }
            // The first node of a name is the one found.
            nodes_->emplace(named == node.end() ? std::string() : named->get<std::string>(), &node);
        }
    }
    // Asked before the index is used, because an irregular name stops the indexing midway and
    // leaves later nodes out of it.
    if (irregularNodes_)
        return graph_.findNode(name);
    const auto found = nodes_->find(name);
    // A name outside the index goes to findNode, which reports it with its usual error.
    if (found == nodes_->end())
        return graph_.findNode(name);
    return *found->second;
}

std::optional<ConnectionSession::Link> ConnectionSession::linkOf(const json& connection) {
    if (!connection.is_object())
        return std::nullopt;
    // A member the connection lacks stays an empty text; only one that is present and not a string
    // spoils the record.
    Link link;
    for (auto [key, text] : {std::pair{"from", &link.from}, std::pair{"to", &link.to},
                             std::pair{"input", &link.input}}) {
        const auto member = connection.find(key);
        if (member == connection.end())
            continue;
        if (!member->is_string())
            return std::nullopt;
        *text = member->get<std::string>();
    }
    return link;
}

std::vector<ConnectionSession::Link>* ConnectionSession::links() {
    if (!links_ && !irregularLinks_) {
        links_.emplace();
        for (const json& connection : graph_.connectionsView()) {
            std::optional<Link> link = linkOf(connection);
            // One unreadable connection ends the mirroring for the whole graph. The part already
            // in links_ is then never handed out, since the return below gives null from now on.
            irregularLinks_ = !link;
            if (irregularLinks_)
                break;
            links_->push_back(std::move(*link));
        }
    }
    return irregularLinks_ ? nullptr : &*links_;
}

const json& ConnectionSession::description(const std::string& name) {
    // Descriptions sit in a std::map, whose elements stay put as others are added, so the port
    // references handed out by input and output outlive later lookups. If describeNode throws,
    // nothing is stored.
    auto known = descriptions_.find(name);
    if (known == descriptions_.end())
        known = descriptions_.emplace(name, describeNode(node(name))).first;
    return known->second;
}

bool ConnectionSession::isUpstream(const std::string& candidate, const std::string& name) {
    const std::vector<Link>* all = links();
    if (!all)
        return isUpstreamOf(graph_.document(), candidate, name);
    // Whether a chain leads down from the candidate to the node. A candidate that feeds nothing
    // is upstream of nothing, as a new node is: one pass tells, without a walk.
    if (std::none_of(all->begin(), all->end(), [&](const Link& l) { return l.from == candidate; }))
        return false;
    // The views point at the texts of the mirrored links and of the candidate, none of which
    // change during the walk. With A feeding B and B feeding C, asking whether A is upstream of C
    // pops A, adds B, pops B and meets C.
    std::unordered_map<std::string_view, std::vector<std::string_view>> targets;
    for (const Link& link : *all)
        targets[link.from].push_back(link.to);
    std::set<std::string_view> reached;
    std::vector<std::string_view> pending{candidate};
    while (!pending.empty()) {
        const std::string_view at = pending.back();
        pending.pop_back();
        const auto fed = targets.find(at);
        if (fed == targets.end())
            continue;
        for (const std::string_view to : fed->second) {
            if (to == name)
                return true;
            // Each node is queued once at most, so branches that meet again cost nothing extra and
            // a cycle already in the graph cannot keep the walk going.
            if (reached.insert(to).second)
                pending.push_back(to);
        }
    }
    return false;
}

void ConnectionSession::replaceConnection(GraphJson& graph, json connection) {
    std::vector<Link>* all = links();
    if (!all) {
        graph.disconnectInput(connection.value("to", std::string()),
                              connection.value("input", std::string()));
        graph.connections().push_back(std::move(connection));
        return;
    }
    // Taken before the connection is moved into the array, which would leave nothing to read.
    Link link{connection.value("from", std::string()), connection.value("to", std::string()),
              connection.value("input", std::string())};
    // An input holds one connection, so whatever feeds the same input of the same node gives way
    // to the new one, even when it comes from the same source.
    const auto replaced = [&](const Link& l) { return l.to == link.to && l.input == link.input; };
    if (std::any_of(all->begin(), all->end(), replaced)) {
        json::array_t& elements = graph.connections().get_ref<json::array_t&>();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < all->size(); ++i)
            if (!replaced((*all)[i])) {
                elements[kept] = std::move(elements[i]);
                (*all)[kept] = std::move((*all)[i]);
                ++kept;
            }
        elements.resize(kept);
        all->resize(kept);
    }
    graph.connections().push_back(std::move(connection));
    all->push_back(std::move(link));
}

const json& ConnectionSession::input(const std::string& node, const std::string& input) {
    for (const json& port : description(node).at("inputs"))
        if (textMemberIs(port, "name", input))
            return port;
    throw GraphError(node + " has no input " + quoted(input));
}

const json& ConnectionSession::output(const std::string& node, const std::string& output) {
    const json& outputs = description(node).at("outputs");
    // A node of no outputs gives the library's out-of-range error.
    if (output.empty())
        return outputs.at(0);
    // The names passed over are gathered for the error text, so a wrong output name is answered
    // with the ones that exist.
    std::vector<std::string> names;
    for (const json& port : outputs) {
        std::string name = port.value("name", std::string());
        if (name == output)
            return port;
        names.push_back(std::move(name));
    }
    throw GraphError(node + " has no output " + quoted(output) + " (" + joinTexts(names, ", ") +
                     ")");
}

std::string ConnectionSession::outputType(const std::string& node, const std::string& output) {
    std::set<std::string> visited;
    return resolvedType(node, output, visited);
}

// Follows a Curves output back to what really feeds it. If a node passing Curves through is fed by
// a Guides output, the answer is Guides. With nothing connected to its first Curves input it stays
// Curves, and so does a chain that returns to a node in `visited`, which ends the recursion.
std::string ConnectionSession::resolvedType(const std::string& node, const std::string& output,
                                            std::set<std::string>& visited) {
    std::string type = this->output(node, output).value("type", std::string());
    if (type != "Curves" || !visited.insert(node).second)
        return type;
    for (const json& input : description(node).value("inputs", json::array())) {
        if (input.value("type", std::string()) != "Curves")
            continue;
        std::string sourceOutput;
        const std::string source =
            graph_.inputSource(node, input.value("name", std::string()), &sourceOutput);
        // Returns within the first Curves input found, so further Curves inputs have no say in the
        // type.
        return source.empty() ? type : resolvedType(source, sourceOutput, visited);
    }
    return type;
}

void connectChecked(GraphJson& graph, ConnectionSession& session, const std::string& from,
                    const std::string& to, const std::string& input, const std::string& output) {
    // Looking up both ports first makes an unknown node, input or output throw while the graph is
    // still untouched.
    const json& target = session.input(to, input);
    const json& port = session.output(from, output);
    const std::string given = session.outputType(from, output);
    const std::string taken = target.value("type", std::string());

    const json& outputs = session.description(from).at("outputs");
    // The output is named only when the caller gave one and the node has several: output alpha of
    // noise reads noise.alpha, but plain noise if it is the sole output.
    const std::string label = !output.empty() && outputs.size() > 1 ? from + "." + output : from;
    // Tested ahead of the general mismatch so that this pairing gets a message saying how to drive
    // the input instead.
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
    // With A feeding B, connecting B to A asks whether A is upstream of B and is refused. A node
    // connected to itself needs its own test, since the walk looks only at what the candidate
    // feeds.
    if (from == to || session.isUpstream(to, from))
        throw GraphError("connecting " + from + " to " + to + " would create a cycle");

    // The output is stored only when it is not the node's first, so a connection without that
    // member means the first output.
    json connection = {{"from", from}, {"to", to}, {"input", input}};
    const std::string portName = port.value("name", std::string());
    if (portName != outputs.at(0).value("name", std::string()))
        connection["output"] = portName;
    session.replaceConnection(graph, std::move(connection));
}

} // namespace detail

} // namespace velloran
