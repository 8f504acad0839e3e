#include "operators/deform/deformStrands.h"

#include "operators/StrandRewrite.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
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
    std::optional<StrandRewrite> rewrite;
    if (record) {
        rewrite = strandRewrite(*record, *input);
        if (!rewrite || !strandLocal)
            return false;
        if (rewrite->nothingChanged()) {
            rewrite->handOnPrevious(output, *outputChanges);
            return true;
        }
    }
    auto out = std::make_shared<StrandSet>(*input);
    if (rewrite)
        takeOrCopyPoints(*out, rewrite->previous, *record);
    else
        out->mutablePoints();
    StrandSet& written = *out;
    reshapeStrands(rewrite, written, *input, outputChanges,
                   [&](std::size_t i) { deform(written, i); });
    output = strandsValue(std::move(out));
    return true;
}

} // namespace velloran
