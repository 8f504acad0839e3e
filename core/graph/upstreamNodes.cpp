#include "graph/upstreamNodes.h"

#include "graph/GraphJson.h"
#include "graph/detail/textMember.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velloran {

namespace {

using nlohmann::json;

const json& connectionsOf(const json& graph) {
    static const json empty = json::array();
    if (!graph.is_object())
        return empty;
    const auto connections = graph.find("connections");
    return connections != graph.end() && connections->is_array() ? *connections : empty;
}

// The connections entering each node, in order, by views into the document. Indexing once keeps
// a walk linear: a connection at the end of a 1,000-node chain would otherwise rescan every
// connection for each node upstream.
using Feeds = std::unordered_map<std::string_view, std::vector<const json*>>;

Feeds feedsOf(const json& connections) {
    Feeds feeds;
    feeds.reserve(connections.size());
    for (const json& connection : connections)
        feeds[detail::textMember(connection, "to")].push_back(&connection);
    return feeds;
}

// Walks the sources upstream of the node, each once, until `visit` says stop; false then.
template <class Visit>
bool walkUpstream(const json& graph, const std::string& name, Visit visit) {
    const Feeds feeds = feedsOf(connectionsOf(graph));
    std::unordered_set<std::string_view> reached;
    std::vector<std::string_view> pending{name};
    while (!pending.empty()) {
        const std::string_view node = pending.back();
        pending.pop_back();
        const auto fed = feeds.find(node);
        if (fed == feeds.end())
            continue;
        for (const json* connection : fed->second) {
            const std::string_view from = detail::textMember(*connection, "from");
            if (!reached.insert(from).second)
                continue;
            if (!visit(from))
                return false;
            pending.push_back(from);
        }
    }
    return true;
}

} // namespace

std::set<std::string> upstreamNodes(const json& graph, const std::string& name) {
    std::set<std::string> result;
    walkUpstream(graph, name, [&](std::string_view from) {
        result.emplace(from);
        return true;
    });
    return result;
}

bool isUpstreamOf(const json& graph, const std::string& candidate, const std::string& name) {
    return !walkUpstream(graph, name, [&](std::string_view from) { return from != candidate; });
}

std::vector<std::string> GraphJson::nodeSources(const std::string& name) const {
    (void)findNode(name);
    const std::set<std::string> sources = upstreamNodes(document(), name);
    return {sources.begin(), sources.end()};
}

} // namespace velloran
