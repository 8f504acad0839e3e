#pragma once

#include <cstdint>

namespace velloran {

class StrandSet;

// Copies the source's strand i over the destination's strand i, dropping the destination's
// cached bounds and making its points private first. Requires that strand i has the same point
// count in both. Safe from parallel tasks writing different strands of one destination.
void copyStrandPoints(StrandSet& destination, const StrandSet& source, uint64_t i);

} // namespace velloran
