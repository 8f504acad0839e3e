#pragma once

namespace velloran {

class StrandSet;
struct TubeFill;

// Numbers the tubes that take strands (stableStrandIds of their guide ids) and finds, for every
// strand of two points or more with a finite root, the tube its root lies in and, with
// tubeBlend (clamped to [0, 1]) above 0, the higher tube whose outline lies within that soft
// edge outside it, weighted 1 at the outline and 0 at the edge. Strands keep -1 and zeros when
// no tube takes strands. Throws GraphError for more tubes than stableStrandIds can number.
void assignTubes(const StrandSet& strands, TubeFill& fill, float tubeBlend);

} // namespace velloran
