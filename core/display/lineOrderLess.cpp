/*
 * Compares two pins' order numbers; both indices must lie within pinSeqs().
 */
#include "display/lineOrderLess.h"

#include "guides/FlowField.h"

namespace velloran {

bool lineOrderLess(const FlowField& flow, std::size_t a, std::size_t b) {
    return flow.pinSeqs()[a] < flow.pinSeqs()[b];
}

} // namespace velloran
