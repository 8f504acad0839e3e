#pragma once

#include "app/graph/graphItems.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velloran::app {

// The wires leaving each node, as node indices in wire order: targets[offsets[n]] up to
// targets[offsets[n + 1]] are fed by node n. Built once per rebuild, so that a loop check walks
// each wire once instead of scanning the wire list for every node it visits (a 1000-node chain
// costs a million steps the other way).
struct DownstreamIndex {
    std::vector<int32_t> offsets;
    std::vector<int32_t> targets;

    static DownstreamIndex of(std::size_t nodeCount, const std::vector<WireItem>& wires);
};

// Why output `output` of node `from` may not feed input `input` of node `to`, translated; empty
// when it may, and for indices that name no port. Tests in this order: the node itself, the
// port types (skipped when either type name is unknown), then a loop through the new wire.
QString connectionProblem(const std::vector<NodeItem>& nodes, const DownstreamIndex& downstream,
                          int from, int output, int to, int input);

} // namespace velloran::app
