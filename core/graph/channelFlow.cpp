/*
 * Turns a graph text into a per-node account of strand channels, as structs or as compact JSON.
 * channelFlow parses the text and hands it to ChannelFlowAnalysis, which fills a map that
 * channelFlow owns. channelFlowReport only converts that finished map, so both entry points give
 * the same facts and fail on the same graphs.
 */
#include "graph/channelFlow.h"

#include "graph/GraphError.h"
#include "graph/detail/ChannelFlowAnalysis.h"
#include "graph/detail/isBlankText.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

using nlohmann::json;

// Each list starts as json::array() so that an empty one is written as []; a default json would be
// written as null.
json nodeReport(const NodeChannelFlow& flow) {
    json incoming = json::array();
    for (const ChannelArrival& arrival : flow.incoming)
        incoming.push_back(json{{"name", arrival.name}, {"node", arrival.node}});
    json writes = json::array();
    for (const ChannelUse& write : flow.writes)
        writes.push_back(
            json{{"name", write.channel}, {"param", write.param}, {"extends", write.extends}});
    json overwrites = json::array();
    for (const ChannelOverwrite& overwrite : flow.overwrites)
        overwrites.push_back(
            json{{"name", overwrite.name}, {"param", overwrite.param}, {"node", overwrite.node}});
    json reads = json::array();
    for (const ChannelRead& read : flow.reads)
        reads.push_back(json{{"param", read.param},
                             {"name", read.name},
                             {"reaches", read.reaches},
                             {"node", read.node},
                             {"optional", read.optional}});
    return json{{"incoming", std::move(incoming)},
                {"writes", std::move(writes)},
                {"overwrites", std::move(overwrites)},
                {"reads", std::move(reads)}};
}

} // namespace

std::map<std::string, NodeChannelFlow> channelFlow(const std::string& graphText,
                                                   const std::vector<std::string>& guideChannels) {
    // With exceptions off, malformed text parses to a discarded value, which is no object, so it
    // ends in the same GraphError as valid JSON like "[1]".
    const json graph =
        json::parse(detail::isBlankText(graphText) ? std::string("{}") : graphText, nullptr, false);
    if (!graph.is_object())
        throw GraphError("the graph is not a JSON object");
    std::map<std::string, NodeChannelFlow> result;
    // The analysis writes through the pointer, so result has to outlive it and holds the nodes
    // only after run().
    detail::ChannelFlowAnalysis level(graph, guideChannels, {}, 0, &result);
    level.run();
    return result;
}

std::string channelFlowReport(const std::string& graphText,
                              const std::vector<std::string>& guideChannels) {
    // An explicit object makes a graph without nodes give "{}" and not "null".
    json report = json::object();
    for (const auto& [name, flow] : channelFlow(graphText, guideChannels))
        report[name] = nodeReport(flow);
    return report.dump();
}

} // namespace velloran
