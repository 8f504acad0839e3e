/*
 * Adds up what the graph's own Scatter nodes drew and what they would draw in full, and reports
 * thinning only if the drawn sum agrees with the strands shown.
 */
#include "app/document/previewThinning.h"

#include "graph/Graph.h"
#include "operators/scatter/ScatterOp.h"

namespace velloran::app {

PreviewThinning previewThinning(const Graph& graph, uint64_t shown) {
    uint64_t drawn = 0;
    PreviewThinning thinning;
    for (const auto& [id, node] : graph.nodes) {
        const auto* scatter = dynamic_cast<const ScatterOp*>(node.op.get());
        if (!scatter || node.bypass)
            continue;
        const ScatterOp::PreviewCount count = scatter->previewCount();
        // A Scatter that drew every root leaves its count, and so the total, unknown.
        if (count.full == 0)
            return {};
        drawn += count.shown;
        thinning.fullStrands += count.full;
        thinning.byBudget = thinning.byBudget || scatter->previewThinned() == 1;
    }
    // Drawn 300 of 1000 with 300 shown gives 1000; with 250 shown the counts disagree and nothing
    // is reported.
    if (drawn != shown || thinning.fullStrands <= shown)
        return {};
    return thinning;
}

} // namespace velloran::app
