/*
 * Decides whether an incremental run can redo changed strands in place and gathers what it needs;
 * an empty result means a full run.
 */
#include "operators/StrandRewrite.h"

#include "graph/IncrementalInput.h"
#include "operators/matchingStrands.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

void StrandRewrite::handOnPrevious(PortValue& output, StrandChanges& outputChanges) const {
    output = strandsValue(previous);
    outputChanges = *changes;
}

std::optional<StrandRewrite> strandRewrite(const IncrementalInput& record, const StrandSet& input) {
    StrandRewrite rewrite;
    rewrite.changes = incrementalChanges(record, 0);
    if (!rewrite.changes)
        return std::nullopt;
    rewrite.strands = sortedUniqueChanges(rewrite.changes);
    // The list is sorted, so its last entry is the largest and one comparison covers them all.
    if (!rewrite.strands->strands.empty() && rewrite.strands->strands.back() >= input.strandCount())
        return std::nullopt;
    rewrite.previous = matchingStrands(record.previous, input);
    if (!rewrite.previous)
        return std::nullopt;
    return rewrite;
}

} // namespace velloran
