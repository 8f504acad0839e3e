/*
 * Prepares the opening text that all sample lines of one frame share and hands out the spools in
 * order. The cursor only moves forward, so an object serves a single frame.
 */
#include "exchange/detail/UsdFrameSamples.h"

#include "exchange/usdNumberText.h"

#include <cassert>

namespace velloran::detail {

UsdFrameSamples::UsdFrameSamples(std::vector<std::unique_ptr<UsdSampleSpool>>& spools, double time,
                                 bool firstFrame, std::vector<std::string>& pieces)
    : spools_(spools), head_("        "), firstFrame_(firstFrame), pieces_(pieces) {
    appendDouble(head_, time);
    head_ += ": [";
}

UsdSampleSpool& UsdFrameSamples::nextSpool() {
    assert(cursor_ < spools_.size());
    return *spools_[cursor_++];
}

void UsdFrameSamples::finish(UsdSampleSpool& spool) {
    // Appending does not report a failed write, so the check follows once the line is complete.
    spool.append("],\n", firstFrame_);
    spool.check();
}

} // namespace velloran::detail
