#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace velloran {
class GraphJson;
}

namespace velloran::detail {

// What the checked connections of one command read of a graph: each node described once, and
// the connections mirrored as plain records so that a run of connections needs no rescans of
// the JSON. Valid while no node of the graph changes and its connections change only through
// connectChecked. A graph holding a connection or node name of an unexpected JSON kind is read
// through the plain scans instead, so the JSON library's errors arise where they always do.
class ConnectionSession {
public:
    explicit ConnectionSession(const GraphJson& graph);

    // describeNode of the named node; throws "no node named '<node>'".
    const nlohmann::json& description(const std::string& node);
    // The port descriptions of the node's input, and of its output (empty: the first). Throw
    // "<node> has no input '<input>'" and "<node> has no output '<output>' (<names>)".
    const nlohmann::json& input(const std::string& node, const std::string& input);
    const nlohmann::json& output(const std::string& node, const std::string& output);
    // The type the output gives, a Curves output reporting what feeds its first Curves input.
    std::string outputType(const std::string& node, const std::string& output);

    // Whether `candidate` lies upstream of the node.
    bool isUpstream(const std::string& candidate, const std::string& node);
    // GraphJson::disconnectInput, then appends the connection; `graph` is the session's graph.
    void replaceConnection(GraphJson& graph, nlohmann::json connection);

private:
    struct Link {
        std::string from;
        std::string to;
        std::string input;
    };

    // A connection's record; none for one that is not an object or has a member of another kind.
    static std::optional<Link> linkOf(const nlohmann::json& connection);
    const nlohmann::json& node(const std::string& name);
    // The mirrored connections; null when the graph must be read through the plain scans.
    std::vector<Link>* links();
    std::string resolvedType(const std::string& node, const std::string& output,
                             std::set<std::string>& visited);

    const GraphJson& graph_;
    std::map<std::string, nlohmann::json> descriptions_;
    std::optional<std::unordered_map<std::string, const nlohmann::json*>> nodes_;
    std::optional<std::vector<Link>> links_;
    bool irregularNodes_ = false;
    bool irregularLinks_ = false;
};

// GraphJson::connectInput through the session, which must read `graph`.
void connectChecked(GraphJson& graph, ConnectionSession& session, const std::string& from,
                    const std::string& to, const std::string& input, const std::string& output);

} // namespace velloran::detail
