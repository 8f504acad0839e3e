#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class Graph;

// Whether the node or anything feeding it, through every connected input (inactive and
// bypassed ones too) and the nodes inside compounds, reads the evaluation time: a Jiggle or
// Simulate node, or an operator whose context hash differs between two times. False for an id
// not in the graph. Evaluates nothing.
bool graphReadsTime(const Graph& graph, uint32_t id);

// The most past scalp frames ("history") any active Jiggle node upstream of the node needs;
// 0 for none or an unknown id.
int scalpHistoryFrames(const Graph& graph, uint32_t id);

// The further frame times the looping active Jiggle nodes upstream need at `time` beyond the
// plain history frames: ascending, values within 1e-6 of the one before dropped. Empty for an
// unknown id.
std::vector<double> scalpHistoryLoopFrames(const Graph& graph, uint32_t id, double time);

} // namespace velloran
