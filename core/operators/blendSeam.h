#pragma once

#include <cstdint>

namespace velloran {

class StrandSet;

// Bends the strands of x whose roots lie within `blend` of a root of y toward the mean shape of
// their 4 nearest strands of y (resampled to their point count, laid on their own root,
// weighted by inverse squared root distance), by a share that falls from match / 2 at the seam
// to 0 at `blend` (smoothstep). Strands of y with fewer than 2 points or a "_preview" below
// 0.5 never serve; roots never move. Writes strand i of x as out's strand firstStrand + i,
// which holds the same points, and nothing else.
void blendSeam(const StrandSet& x, const StrandSet& y, float blend, float match, StrandSet& out,
               uint64_t firstStrand);

} // namespace velloran
