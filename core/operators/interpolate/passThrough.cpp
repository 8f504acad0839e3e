/*
 * Returns the input pointer as it came unless an influence channel is named; then a copy takes the
 * channel, because the shared input is const.
 */
#include "operators/interpolate/passThrough.h"

#include "operators/interpolate/influenceChannel.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

PortValue passThrough(const ParamSet& params, std::shared_ptr<const StrandSet> strands) {
    const std::string influence = influenceChannel(params);
    if (!strands || influence.empty())
        return strandsValue(std::move(strands));
    auto copy = std::make_shared<StrandSet>(*strands);
    copy->addStrandChannel(influence, 0.0f);
    return strandsValue(std::move(copy));
}

} // namespace velloran
