/*
 * Runs one deformation over the strands that need it and publishes the result. With nothing to do
 * it passes the input through; otherwise the rewrite's start either ends the evaluation or
 * supplies a writable output to reshape.
 */
#include "operators/deform/deformStrands.h"

#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

bool deformStrands(const std::shared_ptr<const StrandSet>& input, bool skip, bool strandLocal,
                   const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges,
                   const StrandDeformation& deform) {
    if (skip || input->strandCount() == 0) {
        if (record)
            return false;
        output = strandsValue(input);
        return true;
    }
    const RewriteStart start =
        beginIncrementalRewrite(record, *input, strandLocal, output, outputChanges);
    if (start.ends())
        return start.result();
    auto out = start.writableOutput(*input, PointWrites::reshaped);
    StrandSet& written = *out;
    reshapeStrands(start.rewrite, written, *input, outputChanges,
                   [&](std::size_t i) { deform(written, i); });
    // Moved only now, because the deformation writes through a reference into the same object.
    output = strandsValue(std::move(out));
    return true;
}

} // namespace velloran
