#pragma once

#include <cstdint>

namespace velloran {

// Which share of a Scatter's roots one evaluation holds, by the roots' preview values: those
// below `preview` are drawn, those below `sample` form the fixed sample, and `evaluated` (at
// least both) is the share placed.
struct PreviewShares {
    // Above 1 draws every root.
    float preview = 1.0f;
    double sample = 1.0;
    double evaluated = 1.0;
    // The point budget lowered the preview share.
    bool thinned = false;
};

// The shares for `expected` roots of segments + 1 points at the context's preview density and
// point budget (0 or less: none), every root with previewAll. Throws GraphError when the
// evaluated points pass the preview limit (no budget, a reduced density) or what memory holds;
// `thinned` is stored before that through *thinnedOut.
PreviewShares previewShares(double expected, int32_t segments, float previewDensity,
                            double pointBudget, bool previewAll, bool* thinnedOut);

} // namespace velloran
