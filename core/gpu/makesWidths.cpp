/*
 * Searches a node list for one that makes widths, stopping at the first match.
 */
#include "gpu/makesWidths.h"

#include "gpu/LookBranch.h"
#include "gpu/LookKind.h"

namespace velloran::gpu {

bool makesWidths(const std::vector<LookNode>& nodes) {
    for (const LookNode& node : nodes) {
        if (node.kind == kindNumber(LookKind::Width))
            return true;
        // The recursion also finds Width nodes in Merges nested inside a branch.
        if (node.branch && makesWidths(node.branch->nodes))
            return true;
    }
    return false;
}

} // namespace velloran::gpu
