#pragma once

#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <cstdint>

namespace velloran::detail {

// Strands of fewer than two points or without length (a NaN length included) take no part in
// braids, clumps, loose strands or flyaway cards.
inline bool cardableStrand(const StrandSet& strands, uint64_t strand) {
    const uint64_t n = strands.strandPointCount(strand);
    return n >= 2 && polylineLength(strands.strandPoints(strand), n) > 0.0f;
}

} // namespace velloran::detail
