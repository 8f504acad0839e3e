#pragma once

#include "graph/ParamSpec.h"
#include "graph/channelFlow.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velloran::detail {

// The node that last wrote a channel, named as seen from the level analysed, and the nesting
// depth of the level it was analysed in.
struct ChannelOrigin {
    std::string node;
    int depth = 0;
};

using ChannelState = std::map<std::string, ChannelOrigin>;
using PortChannelStates = std::map<std::string, ChannelState>;

// The channel flow of one graph level: the top graph, or a Compound's inner graph fed the
// states arriving at the Compound's inputs. Every node's output state is worked out once,
// after its sources', in node-name order.
class ChannelFlowAnalysis {
public:
    // Indexes the level's named nodes, connections and output. `graph`, `guideChannels` and
    // `result` must outlive the level; inner levels pass no result.
    ChannelFlowAnalysis(const nlohmann::json& graph, const std::vector<std::string>& guideChannels,
                        PortChannelStates inputStates, int depth,
                        std::map<std::string, NodeChannelFlow>* result);

    // Works out every node's state.
    void run();
    // The state at the node's output, memoised; a node already being worked out (a cycle) gives
    // the shared empty state.
    const ChannelState& stateOf(const std::string& name);
    // The state at the level's output node; empty when it names no node of the level.
    ChannelState outputState();

    // An inner level's overwrites, each param prefixed with its node's name and a point.
    const std::vector<ChannelOverwrite>& collectedOverwrites() const { return collected_; }

private:
    ChannelState analyzeNode(const std::string& name);
    void recordWrite(const ChannelUse& use, const std::string& name, const ChannelState& incoming,
                     NodeChannelFlow& record, ChannelState& out) const;

    const std::vector<std::string>& guideChannels_;
    PortChannelStates inputStates_;
    int depth_ = 0;
    std::map<std::string, NodeChannelFlow>* result_ = nullptr;
    std::map<std::string, const nlohmann::json*> nodes_;
    // Target node to input port to source node.
    std::map<std::string, std::map<std::string, std::string>> connections_;
    std::string output_;
    std::map<std::string, ChannelState> memo_;
    std::set<std::string> inProgress_;
    std::vector<ChannelOverwrite> collected_;
};

// Whether the param is shown under its show rule, following the controlling params' own rules
// through at most nine of them (a longer chain counts as shown).
bool paramShown(const Operator& op, const std::vector<ParamSpec>& specs, const ParamSpec& spec,
                int chainDepth);

// A value as a show rule compares it: "true"/"false", the integer, the number as JSON writes it
// (2.0), the text; empty for none and for vectors, ramps and map references.
std::string paramValueText(const ParamValue* value);

// The node's definition object from its params (a text is parsed); null when there is none.
nlohmann::json definitionObject(const nlohmann::json& params);

} // namespace velloran::detail
