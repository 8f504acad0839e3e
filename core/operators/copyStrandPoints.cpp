/*
 * Copies one strand's points between two sets, taking the length from the source and never
 * checking the destination's.
 */
#include "operators/copyStrandPoints.h"

#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

void copyStrandPoints(StrandSet& destination, const StrandSet& source, uint64_t i) {
    const Vec3f* from = source.strandPoints(i);
    std::copy(from, from + source.strandPointCount(i), destination.mutableStrandPoints(i));
}

} // namespace velloran
