/*
 * Walks a node's sources depth first, checking each id against the graph's own id list before
 * nodeConst is asked for it.
 */
#include "session/upstreamNodeIds.h"

#include "graph/Graph.h"

#include <vector>

namespace velloran {

std::set<uint32_t> upstreamNodeIds(const Graph& graph, uint32_t id) {
    const std::vector<uint32_t> ids = graph.nodeIds();
    const std::set<uint32_t> known(ids.begin(), ids.end());
    std::set<uint32_t> found;
    std::vector<uint32_t> stack{id};
    while (!stack.empty()) {
        const uint32_t next = stack.back();
        stack.pop_back();
        // Recording the id when it is popped ends cycles: a node reached twice is expanded once.
        if (!known.count(next) || !found.insert(next).second)
            continue;
        for (uint32_t source : graph.nodeConst(next).sources)
            if (source != 0)
                stack.push_back(source);
    }
    return found;
}

} // namespace velloran
