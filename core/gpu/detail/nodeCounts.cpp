/*
 * Clamps a node to its strand limit, where zero or a limit at or above the uploaded count means
 * all strands.
 */
#include "gpu/detail/nodeCounts.h"

#include "gpu/LookEngine.h"
#include "gpu/LookNode.h"
#include "strands/StrandSet.h"

namespace velloran::gpu::detail {

NodeCounts nodeCounts(const LookEngine& engine, const LookNode& node) {
    const bool limited = node.strandLimit > 0 && node.strandLimit < engine.strandCount;
    if (!limited)
        return {engine.strandCount, engine.pointCount};
    NodeCounts counts{node.strandLimit, engine.pointCount};
    // With offsets 0, 4, 9, 12, a limit of 2 gives 9 points.
    if (engine.strands)
        counts.points = engine.strands->offsets.get()[node.strandLimit];
    return counts;
}

} // namespace velloran::gpu::detail
