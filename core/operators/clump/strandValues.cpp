/*
 * Hands out a strand channel's raw array only when its length equals the strand count, so callers
 * can index it by strand.
 */
#include "operators/clump/strandValues.h"

#include "strands/StrandSet.h"

namespace velloran {

const float* strandValues(const StrandSet& strands, const std::string& name) {
    const std::vector<float>* values = strands.strandChannel(name);
    return values && values->size() == strands.strandCount() ? values->data() : nullptr;
}

} // namespace velloran
