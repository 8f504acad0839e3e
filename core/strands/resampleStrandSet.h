#pragma once

#include <cstdint>

namespace velloran {

class StrandSet;

// A new set with every strand resampled to pointsPerStrand points evenly spaced by arc length
// (strands without points get points at the origin), widths and the per-point channels of
// point-count length resampled along, per-strand channels, ids and roots copied, and then
// points and widths multiplied by scale. Below 2 points per strand the result is a copy of the
// input (attachments kept), scaled. Widths that are not per point come out as 1 (times scale).
// Results do not depend on the thread count.
StrandSet resampleStrandSet(const StrandSet& strands, float scale, uint64_t pointsPerStrand);

} // namespace velloran
