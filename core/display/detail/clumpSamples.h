#pragma once

#include "strands/Vec3f.h"

namespace velloran {

class StrandSet;
struct ClumpSet;

namespace detail {

// Strands of a clump that its samples read, the first of its run.
inline constexpr uint32_t clumpSampleStrands = 64;

// Fills the sample arrays of every clump: K samples, K the most points among its first 64
// strands, each the mean of those strands' resampled points (and widths, when withWidths) with
// their spread and reach from center. Strands without points take no part.
void buildClumpSamples(ClumpSet& clumps, const StrandSet& strands, const Vec3f& center,
                       bool withWidths);

} // namespace detail
} // namespace velloran
