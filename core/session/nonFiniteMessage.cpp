/*
 * Builds an error text by following input 0 from the output node upstream and looking at the
 * strands each node has cached.
 */
#include "session/nonFiniteMessage.h"

#include "graph/GraphDocument.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

// Bounds the walk should the chain loop.
constexpr int kMaxSteps = 4096;

bool cachedStrandsNotFinite(const Graph& graph, uint32_t node) {
    // A node without cached strands counts as finite, so it is never named, but the walk continues
    // past it.
    const auto strands = sharedInput<StrandSet>(graph.cachedOutput(node));
    return strands && !strands->extent().finite;
}

} // namespace

std::string nonFiniteMessage(const GraphDocument* graph) {
    const std::string problem = "the strands have points that are not numbers (NaN or infinite)";
    std::string culprit;
    if (graph != nullptr && graph->graph.nodes.count(graph->output) != 0) {
        uint32_t node = graph->output;
        for (int step = 0; step < kMaxSteps; ++step) {
            // Each hit overwrites the last, so with output C, then B, then A upstream and bad
            // strands in C and B, B is named.
            if (cachedStrandsNotFinite(graph->graph, node))
                culprit = graph->nodeName(node);
            uint32_t source = 0;
            if (!graph->graph.inputSource(node, 0, &source))
                break;
            node = source;
        }
    }
    if (culprit.empty())
        return problem + ": a node before the output made them";
    return "node '" + culprit + "' makes " + problem;
}

} // namespace velloran
