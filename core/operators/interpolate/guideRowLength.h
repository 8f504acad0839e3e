#pragma once

#include <cstddef>

namespace velloran {

class StrandSet;

// The samples every guide is resampled to: the most points of a strand (of the fixed preview
// sample, "_preview" at least 0.5, when the set has that channel), at least 32.
std::size_t guideRowLength(const StrandSet& strands);

// The row length rounded up to a multiple of 4, for four-wide blends.
std::size_t guideRowStride(std::size_t rowLength);

} // namespace velloran
