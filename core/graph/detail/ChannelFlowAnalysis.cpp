/*
 * Works out which named channels reach each node of a graph, which node they come from, and what
 * the node reads, writes and overwrites. stateOf walks upstream by recursion through analyzeNode
 * and keeps each finished state, so the order in which run visits nodes does not matter. A
 * Compound is analysed by a second instance one level deeper, seeded with the states at the
 * Compound's ports. The depth stored with an origin then tells writes made inside from channels
 * that merely passed through.
 */
#include "graph/detail/ChannelFlowAnalysis.h"

#include "graph/configuredOperator.h"
#include "graph/paramSpecs.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace velloran::detail {

namespace {

using nlohmann::json;

// Compound graphs are followed while the level is shallower than this.
constexpr int kMaxCompoundDepth = 16;
// Show rules are followed through this many controlling params at most.
constexpr int kMaxShowChain = 8;

// Gives stateOf a lasting object to return by reference when it meets a cycle.
const ChannelState& emptyState() {
    static const ChannelState empty;
    return empty;
}

bool isInternal(const std::string& channel) { return !channel.empty() && channel.front() == '_'; }

bool carriesChannels(const std::string& portType) {
    return portType == "Strands" || portType == "Curves" || portType == "Guides";
}

// "carries" tells whether channels arriving at the port join the node's incoming state.
struct InputPort {
    std::string name;
    bool carries = false;
};

std::vector<InputPort> compoundPorts(const json& definition) {
    std::vector<InputPort> ports;
    for (const json& entry : definition.value("inputs", json::array()))
        ports.push_back(InputPort{entry.value("name", std::string()),
                                  carriesChannels(entry.value("type", std::string("Strands")))});
    return ports;
}

std::vector<InputPort> operatorPorts(const Operator& op) {
    std::vector<InputPort> ports;
    const std::vector<Port> inputs = op.inputs();
    // For operators the test is whether the input is required, not its type, so channels arriving
    // at an optional input are left out.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        ports.push_back(InputPort{inputs[i].name, op.inputRequired(i)});
    return ports;
}

// An operator made from the node, or null when that fails (an unknown type).
std::unique_ptr<Operator> nodeOperator(const std::string& type, const json& params) {
    try {
        return configuredOperator(type, params.is_object() ? params.dump() : std::string());
    } catch (const std::exception&) {
        // The analysis goes on without an operator. Unless it is a Compound, such a node has no
        // ports, so channels from upstream stop there.
        return nullptr;
    }
}

// The channel a param reads: a reads-channel param's text while it is shown, or the name of an
// attribute map bound to any other param.
std::string readChannel(const Operator& op, const std::vector<ParamSpec>& specs,
                        const ParamSpec& spec) {
    const auto& values = op.params().values;
    // A hidden reads-channel param counts as no read, even if it still holds a channel name.
    if (spec.channel == ParamChannel::reads)
        return paramShown(op, specs, spec, 0) ? op.params().getString(spec.name, {})
                                              : std::string();
    const auto value = values.find(spec.name);
    if (value == values.end())
        return {};
    const MapRef* map = std::get_if<MapRef>(&value->second);
    return map && map->kind == MapSource::attribute ? map->source : std::string();
}

std::vector<ChannelRead> readsOf(const Operator& op, const ChannelState& incoming) {
    std::vector<ChannelRead> reads;
    const std::vector<ParamSpec> specs = paramSpecs(op);
    for (const ParamSpec& spec : specs) {
        std::string channel = readChannel(op, specs, spec);
        if (channel.empty())
            continue;
        const auto arriving = incoming.find(channel);
        const bool reaches = arriving != incoming.end();
        const std::string* defaultText = std::get_if<std::string>(&spec.defaultValue);
        // A missing channel is excusable just while the param keeps its default name: with default
        // "width", the text "width" is optional and "thick" is not.
        const bool optional = spec.channel == ParamChannel::reads && spec.channelOptional &&
                              defaultText && *defaultText == channel;
        reads.push_back(ChannelRead{spec.name, std::move(channel), reaches,
                                    reaches ? arriving->second.node : std::string(), optional});
    }
    return reads;
}

} // namespace

ChannelFlowAnalysis::ChannelFlowAnalysis(const json& graph,
                                         const std::vector<std::string>& guideChannels,
                                         PortChannelStates inputStates, int depth,
                                         std::map<std::string, NodeChannelFlow>* result)
    : guideChannels_(guideChannels), inputStates_(std::move(inputStates)), depth_(depth),
      result_(result) {
    // The index holds pointers into the given graph, so that graph must outlive this object. Of
    // two nodes with the same name the later one is kept.
    if (const auto nodes = graph.find("nodes"); nodes != graph.end() && nodes->is_array())
        for (const json& node : *nodes)
            if (const auto name = node.find("name");
                node.is_object() && name != node.end() && name->is_string())
                nodes_[name->get<std::string>()] = &node;
    if (const auto connections = graph.find("connections");
        connections != graph.end() && connections->is_array())
        for (const json& connection : *connections) {
            if (!connection.is_object())
                continue;
            std::string to = connection.value("to", std::string());
            std::string input = connection.value("input", std::string());
            // Stored by target, then input: "a" feeding "strands" of "b" becomes
            // connections_["b"]["strands"] = "a". A later connection to the same input replaces
            // the earlier one.
            if (!to.empty() && !input.empty())
                connections_[std::move(to)][std::move(input)] =
                    connection.value("from", std::string());
        }
    output_ = graph.value("output", std::string());
}

// Visits nodes that don't lead to the output too, so they also get their records.
void ChannelFlowAnalysis::run() {
    for (const auto& node : nodes_)
        stateOf(node.first);
}

// A name still in progress means the graph loops back to it. The empty state returned then ends
// the recursion, so the loop itself brings in no channels.
const ChannelState& ChannelFlowAnalysis::stateOf(const std::string& name) {
    if (const auto done = memo_.find(name); done != memo_.end())
        return done->second;
    if (!inProgress_.insert(name).second)
        return emptyState();
    ChannelState out = analyzeNode(name);
    inProgress_.erase(name);
    return memo_.emplace(name, std::move(out)).first->second;
}

ChannelState ChannelFlowAnalysis::outputState() {
    // The name is checked first because analyzeNode looks it up with at(), which throws for an
    // unknown node.
    return nodes_.count(output_) != 0 ? stateOf(output_) : ChannelState{};
}

ChannelState ChannelFlowAnalysis::analyzeNode(const std::string& name) {
    const json& node = *nodes_.at(name);
    const std::string type = node.value("type", std::string());
    static const json noParams = json::object();
    const auto givenParams = node.find("params");
    const json& params = givenParams == node.end() ? noParams : *givenParams;
    const bool bypass = node.value("bypass", false);
    const std::unique_ptr<Operator> op = nodeOperator(type, params);
    const bool compound = type == "Compound";

    json definition;
    std::vector<InputPort> ports;
    if (compound) {
        definition = definitionObject(params);
        ports = compoundPorts(definition);
    } else if (op) {
        ports = operatorPorts(*op);
    }
    // A bypassed node passes on its first port alone, whatever the port types: three ports become
    // true, false, false.
    if (bypass)
        for (std::size_t i = 0; i < ports.size(); ++i)
            ports[i].carries = i == 0;

    ChannelState incoming;
    PortChannelStates portStates;
    const auto fed = connections_.find(name);
    for (const InputPort& port : ports) {
        if (!port.carries || fed == connections_.end())
            continue;
        const auto source = fed->second.find(port.name);
        if (source == fed->second.end() || nodes_.count(source->second) == 0)
            continue;
        const ChannelState& arriving = stateOf(source->second);
        portStates[port.name] = arriving;
        // insert keeps an existing entry, so when two ports bring the same channel, the origin
        // from the earlier port stands. portStates still holds both.
        for (const auto& channel : arriving)
            incoming.insert(channel);
    }

    ChannelState out = incoming;
    NodeChannelFlow record;
    // Tested before bypass, so a bypassed Input still takes the state given for its name. That
    // name matches a port name of the enclosing Compound.
    if (type == "Input") {
        const std::string input =
            params.is_object() ? params.value("name", std::string()) : std::string();
        if (const auto state = inputStates_.find(input); state != inputStates_.end())
            out = state->second;
    } else if (bypass) {
        // Port 0's channels pass on as they arrived.
    } else if (type == "Guides") {
        for (const std::string& channel : guideChannels_) {
            if (channel.empty() || isInternal(channel))
                continue;
            record.writes.push_back(ChannelUse{channel, {}, false});
            out[channel] = ChannelOrigin{name, depth_};
        }
    } else if (compound && depth_ < kMaxCompoundDepth) {
        // The inner analysis points into this copy, so it must stay alive as long as "inner" is
        // used.
        const json graph = definition.value("graph", json::object());
        ChannelFlowAnalysis inner(graph, guideChannels_, portStates, depth_ + 1, nullptr);
        inner.run();
        for (const auto& [channel, origin] : inner.outputState()) {
            // At depth 0, an origin of depth 1 was written inside and is credited to this
            // Compound, while one of depth 0 came through unchanged and keeps its outer node. The
            // use has no param, so recordWrite adds no overwrite; those come from the inner
            // analysis below.
            if (origin.depth > depth_)
                recordWrite(ChannelUse{channel, {}, false}, name, incoming, record, out);
            else
                out[channel] = origin;
        }
        const std::vector<ChannelOverwrite>& innerOverwrites = inner.collectedOverwrites();
        record.overwrites.insert(record.overwrites.end(), innerOverwrites.begin(),
                                 innerOverwrites.end());
    } else if (op) {
        // A Compound at the depth limit also lands here and is judged by its operator's own
        // writes.
        for (const ChannelUse& use : op->channelsWritten())
            recordWrite(use, name, incoming, record, out);
    }

    // Inside a Compound the node name is put before the param, once per level: "channel" on
    // "noise" is collected as "noise.channel", and one level further out as "look.noise.channel".
    if (depth_ > 0)
        for (const ChannelOverwrite& overwrite : record.overwrites)
            collected_.push_back(
                ChannelOverwrite{overwrite.name, name + "." + overwrite.param, overwrite.node});
    if (op && !compound && !bypass)
        record.reads = readsOf(*op, incoming);
    if (result_) {
        for (const auto& [channel, origin] : incoming)
            record.incoming.push_back(ChannelArrival{channel, origin.node});
        (*result_)[name] = std::move(record);
    }
    return out;
}

void ChannelFlowAnalysis::recordWrite(const ChannelUse& use, const std::string& name,
                                      const ChannelState& incoming, NodeChannelFlow& record,
                                      ChannelState& out) const {
    if (use.channel.empty() || isInternal(use.channel))
        return;
    // Compared with what arrived, not with "out", so a second write by the same node does not
    // count as overwriting the first.
    const auto arriving = incoming.find(use.channel);
    if (arriving != incoming.end() && !use.extends && !use.param.empty())
        record.overwrites.push_back(
            ChannelOverwrite{use.channel, use.param, arriving->second.node});
    record.writes.push_back(use);
    out[use.channel] = ChannelOrigin{name, depth_};
}

bool paramShown(const Operator& op, const std::vector<ParamSpec>& specs, const ParamSpec& spec,
                int chainDepth) {
    const ParamRule& rule = spec.showRule;
    if (rule.param.empty() || chainDepth > kMaxShowChain)
        return true;
    // The search runs from the back, so the last spec of a repeated name is the one that counts.
    const auto controlling = std::find_if(specs.rbegin(), specs.rend(),
                                          [&](const ParamSpec& s) { return s.name == rule.param; });
    if (controlling == specs.rend())
        return true;
    const auto& values = op.params().values;
    const auto value = values.find(rule.param);
    const std::string text =
        paramValueText(value != values.end() ? &value->second : &controlling->defaultValue);
    if (std::find(rule.in.begin(), rule.in.end(), text) == rule.in.end())
        return false;
    // A param whose controlling param is itself hidden is hidden too. The chain limit ends rules
    // that refer to each other.
    return paramShown(op, specs, *controlling, chainDepth + 1);
}

std::string paramValueText(const ParamValue* value) {
    if (!value)
        return {};
    if (const bool* flag = std::get_if<bool>(value))
        return *flag ? "true" : "false";
    if (const long long* integer = std::get_if<long long>(value))
        return std::to_string(*integer);
    // JSON text keeps numbers short, so 0.5 gives "0.5" where std::to_string would give "0.500000"
    // and miss the rule's text. A double 1.0 gives "1.0", an integer 1 gives "1".
    if (const double* number = std::get_if<double>(value))
        return json(*number).dump();
    if (const std::string* text = std::get_if<std::string>(value))
        return *text;
    return {};
}

json definitionObject(const json& params) {
    if (!params.is_object())
        return nullptr;
    const auto given = params.find("definition");
    if (given == params.end())
        return nullptr;
    // Text that does not parse gives a discarded value instead of an exception, and the object
    // test below turns it into null.
    json definition =
        given->is_string() ? json::parse(given->get<std::string>(), nullptr, false) : *given;
    return definition.is_object() ? definition : json(nullptr);
}

} // namespace velloran::detail
