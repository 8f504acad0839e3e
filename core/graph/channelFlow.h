#pragma once

#include "graph/Operator.h"

#include <map>
#include <string>
#include <vector>

namespace velloran {

// A channel arriving at a node, with the node that last wrote it.
struct ChannelArrival {
    std::string name;
    std::string node;
};

// A write that replaces a channel already arriving.
struct ChannelOverwrite {
    std::string name;
    // The writing param; inside a Compound prefixed by the inner node names, "clump1.width".
    std::string param;
    // The node whose value is replaced.
    std::string node;
};

// A param naming a channel the node reads.
struct ChannelRead {
    std::string param;
    std::string name;
    bool reaches = false;
    // The channel's last writer when it reaches, else empty.
    std::string node;
    // An optional channel param still naming its default channel.
    bool optional = false;
};

// What one node does with strand channels.
struct NodeChannelFlow {
    std::vector<ChannelArrival> incoming;
    std::vector<ChannelUse> writes;
    std::vector<ChannelOverwrite> overwrites;
    std::vector<ChannelRead> reads;
};

// Per named node of the graph text, which channels arrive and from where, which it writes and
// overwrites, and which it reads and whether they reach it; found from the operators' own
// answers without evaluating. Guides nodes write `guideChannels`; Compound graphs are followed
// 16 levels deep; cycles are cut. Blank text gives no nodes. Throws GraphError "the graph is
// not a JSON object", and the JSON library's errors for keys of the wrong kind.
std::map<std::string, NodeChannelFlow> channelFlow(const std::string& graphText,
                                                   const std::vector<std::string>& guideChannels);

// channelFlow as compact JSON: per node "incoming", "overwrites", "reads" and "writes" arrays.
std::string channelFlowReport(const std::string& graphText,
                              const std::vector<std::string>& guideChannels);

} // namespace velloran
