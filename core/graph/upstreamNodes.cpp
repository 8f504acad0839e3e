#include "graph/upstreamNodes.h"

#include "graph/GraphJson.h"

#include <nlohmann/json.hpp>

#include <unordered_map>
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

// The connections entering each node, in order. Indexing once keeps the walk linear: a
// connection at the end of a 1,000-node chain would otherwise rescan every connection for each
// node upstream.
using Feeds = std::unordered_map<std::string, std::vector<const json*>>;

Feeds feedsOf(const json& connections) {
    Feeds feeds;
    for (const json& connection : connections)
        feeds[connection.value("to", std::string())].push_back(&connection);
    return feeds;
}

} // namespace

std::set<std::string> upstreamNodes(const json& graph, const std::string& name) {
    const Feeds feeds = feedsOf(connectionsOf(graph));
    std::set<std::string> result;
    std::vector<std::string> pending{name};
    while (!pending.empty()) {
        const std::string node = std::move(pending.back());
        pending.pop_back();
        const auto fed = feeds.find(node);
        if (fed == feeds.end())
            continue;
        for (const json* connection : fed->second) {
            std::string from = connection->value("from", std::string());
            if (result.insert(from).second)
                pending.push_back(std::move(from));
        }
    }
    return result;
}

std::vector<std::string> GraphJson::nodeSources(const std::string& name) const {
    (void)findNode(name);
    const std::set<std::string> sources = upstreamNodes(document(), name);
    return {sources.begin(), sources.end()};
}

} // namespace velloran
