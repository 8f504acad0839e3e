/*
 * Compares totals only, so strands of 2 and 4 points match strands of 3 and 3; per-strand counts
 * are not compared.
 */
#include "operators/matchingStrands.h"

#include "strands/StrandSet.h"

namespace velloran {

std::shared_ptr<const StrandSet> matchingStrands(const PortValue& previous,
                                                 const StrandSet& input) {
    std::shared_ptr<const StrandSet> strands = sharedInput<StrandSet>(previous);
    if (!strands || strands->strandCount() != input.strandCount() ||
        strands->pointCount() != input.pointCount())
        return nullptr;
    return strands;
}

} // namespace velloran
