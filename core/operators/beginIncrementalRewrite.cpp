/*
 * Decides how a run that may redo only changed strands begins, and prepares the set such a run
 * writes its points into.
 */
#include "operators/beginIncrementalRewrite.h"

#include "graph/IncrementalInput.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"

namespace velloran {

std::shared_ptr<StrandSet> RewriteStart::writableOutput(const StrandSet& input,
                                                        PointWrites writes) const {
    auto out = std::make_shared<StrandSet>(input);
    if (rewrite) {
        // Only strands that are written whole may be left out of the copy; for the other modes the
        // null list keeps their old points.
        const bool redoneWhole =
            writes == PointWrites::everyOfEachStrand || writes == PointWrites::reshaped;
        takeOrCopyPoints(*out, rewrite->previous, *record,
                         redoneWhole ? &rewrite->strands->strands : nullptr);
    } else if (writes == PointWrites::some || writes == PointWrites::reshaped) {
        out->copyPointsFrom(input);
    } else {
        out->invalidateCaches();
        out->detachPoints();
    }
    return out;
}

RewriteStart beginIncrementalRewrite(const IncrementalInput* record, const StrandSet& input,
                                     bool rewritable, PortValue& output,
                                     StrandChanges* outputChanges) {
    RewriteStart start;
    start.record = record;
    if (!record)
        return start;
    start.rewrite = strandRewrite(*record, input);
    if (!start.rewrite) {
        start.step = RewriteStart::Step::unmatched;
    } else if (!rewritable) {
        start.step = RewriteStart::Step::declined;
        // Cleared so that a caller testing only rewrite does not take a declined run for one.
        start.rewrite.reset();
    } else if (start.rewrite->nothingChanged()) {
        // outputChanges is dereferenced here, so a call with a record needs it set; without a
        // record it is not touched.
        start.rewrite->handOnPrevious(output, *outputChanges);
        start.step = RewriteStart::Step::handedOn;
    } else {
        start.step = RewriteStart::Step::rewrite;
    }
    return start;
}

} // namespace velloran
