/*
 * Finds the offset for this node's braid numbers from the ids already on the strands, ignoring
 * those that "_preview" rules out.
 */
#include "operators/braid/braidBaseId.h"

#include "graph/GraphError.h"
#include "operators/groupIdBlock.h"
#include "strands/StrandSet.h"

namespace velloran {

int32_t braidBaseId(const StrandSet& strands, double largestNumber) {
    const std::vector<float>* ids = strands.strandChannel("braidId");
    if (!ids)
        return 0;
    const double base = groupIdBlockAbove(*ids, strands.strandChannel("_preview"));
    // Past 2^24 a float channel no longer holds consecutive whole numbers.
    constexpr double exactLimit = 16777216.0;
    // Runs before the cast, which therefore gets a value in range; a sum of exactly 16777216 still
    // passes.
    if (!(base + largestNumber <= exactLimit))
        throw GraphError("Braid: 'braidId' would pass 16777216, where a channel no longer holds "
                         "them exactly: use fewer Braid nodes one after another");
    return static_cast<int32_t>(base);
}

} // namespace velloran
