#pragma once

#include <cstdint>

namespace velloran {
class Graph;
}

namespace velloran::app {

// How the graph's Scatter nodes thinned its last preview.
struct PreviewThinning {
    // The strands an evaluation of every root gives; 0 when nothing was thinned or the count is
    // not known.
    uint64_t fullStrands = 0;
    // The point budget thinned a Scatter, not the preview density alone.
    bool byBudget = false;
};

// The thinning of a preview that shows exactly `shown` strands; none when nothing was thinned
// or a node after the Scatters changed the count (a Cull; a Scatter inside a compound).
PreviewThinning previewThinning(const Graph& graph, uint64_t shown);

} // namespace velloran::app
