/*
 * Decides whether a new wire is allowed, by port type and by whether it would close a loop.
 * DownstreamIndex::of packs the wires into one target list per node, and connectionProblem walks
 * those lists from the target node in search of the source. The index must be built from the same
 * nodes and wires as the items passed with it, because node indices are used directly as positions
 * in it.
 */
#include "app/graph/connectionRules.h"

#include "app/graph/NodeGraphView.h"
#include "graph/Port.h"

#include <cassert>
#include <optional>

namespace velloran::app {

// A counting sort by source node; fromNode must lie below nodeCount. For 3 nodes and wires 0-1,
// 0-2, 1-2 the counts 0,2,1,0 sum to offsets 0,2,3,3 and targets become 1,2,2, so node 0 owns
// slots 0 to 1 and node 2 none.
DownstreamIndex DownstreamIndex::of(std::size_t nodeCount, const std::vector<WireItem>& wires) {
    DownstreamIndex index;
    index.offsets.assign(nodeCount + 1, 0);
    for (const WireItem& wire : wires)
        ++index.offsets[std::size_t(wire.fromNode) + 1];
    for (std::size_t n = 0; n < nodeCount; ++n)
        index.offsets[n + 1] += index.offsets[n];
    index.targets.resize(wires.size());
    // A separate write position per node, so that offsets stay intact.
    std::vector<int32_t> next(index.offsets.begin(), index.offsets.end() - 1);
    for (const WireItem& wire : wires)
        index.targets[std::size_t(next[std::size_t(wire.fromNode)]++)] = wire.toNode;
    return index;
}

QString connectionProblem(const std::vector<NodeItem>& nodes, const DownstreamIndex& downstream,
                          int from, int output, int to, int input) {
    const int count = static_cast<int>(nodes.size());
    // Indices that name no port give the same empty text as an allowed wire.
    if (from < 0 || from >= count || to < 0 || to >= count)
        return {};
    const NodeItem& source = nodes[std::size_t(from)];
    const NodeItem& target = nodes[std::size_t(to)];
    if (output < 0 || output >= int(source.outputs.size()) || input < 0 ||
        input >= int(target.inputs.size()))
        return {};
    if (from == to)
        return NodeGraphView::tr("A node can't feed itself");

    const PortItem& out = source.outputs[std::size_t(output)];
    const PortItem& in = target.inputs[std::size_t(input)];
    const std::optional<PortType> outType = findPortType(out.type);
    const std::optional<PortType> inType = findPortType(in.type);
    // A type name findPortType does not know skips this check instead of refusing the wire.
    if (outType && inType && !portTypesCompatible(*outType, *inType))
        return NodeGraphView::tr("%1.%2 takes %3, %4 gives %5")
            .arg(QString::fromStdString(target.name), QString::fromStdString(in.name),
                 QString::fromStdString(in.type).toLower(), QString::fromStdString(source.name),
                 QString::fromStdString(out.type).toLower());

    // The new wire closes a loop when the source lies downstream of the target.
    assert(downstream.offsets.size() == nodes.size() + 1);
    // One bit per node: 33 nodes take 2 words, and node 40 is bit 8 of word 1.
    std::vector<uint32_t> visited((nodes.size() + 31) / 32, 0);
    std::vector<int32_t> stack{to};
    while (!stack.empty()) {
        const int32_t m = stack.back();
        stack.pop_back();
        if (m == from)
            return NodeGraphView::tr("That would make a loop: %1 feeds %2 already")
                .arg(QString::fromStdString(target.name), QString::fromStdString(source.name));
        uint32_t& word = visited[std::size_t(m) / 32];
        const uint32_t bit = 1u << (uint32_t(m) % 32);
        // A node reached over several wires is stacked more than once but expanded once, which
        // also ends the walk if the wires already hold a loop.
        if (word & bit)
            continue;
        word |= bit;
        const auto first = downstream.targets.begin() + downstream.offsets[std::size_t(m)];
        const auto last = downstream.targets.begin() + downstream.offsets[std::size_t(m) + 1];
        stack.insert(stack.end(), first, last);
    }
    return {};
}

QString NodeGraphView::connectionProblem(int fromNode, int output, int toNode, int input) const {
    return app::connectionProblem(state_.nodes, state_.downstream, fromNode, output, toNode, input);
}

} // namespace velloran::app
