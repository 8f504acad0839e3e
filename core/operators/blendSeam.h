#pragma once

namespace velloran {

class StrandSet;

// Bends the strands of x whose roots lie within `blend` of a root of y toward the mean shape of
// their 4 nearest strands of y (resampled to their point count, laid on their own root,
// weighted by inverse squared root distance), by a share that falls from match / 2 at the seam
// to 0 at `blend` (smoothstep). Strands of y with fewer than 2 points or a "_preview" below
// 0.5 never serve; roots never move. Writes only out's points, out being a copy of x.
void blendSeam(const StrandSet& x, const StrandSet& y, float blend, float match, StrandSet& out);

} // namespace velloran
