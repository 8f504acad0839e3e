#include "operators/interpolate/passThrough.h"

#include "graph/ParamSet.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"

namespace velloran {

PortValue passThrough(const ParamSet& params, std::shared_ptr<const StrandSet> strands) {
    const std::string influence = params.getString("influenceChannel", {});
    if (!strands || !(params.getNumber("limitDistance", 0.0) > 0.0) || influence.empty())
        return strandsValue(std::move(strands));
    auto copy = std::make_shared<StrandSet>(*strands);
    copy->addStrandChannel(influence, 0.0f);
    return strandsValue(std::move(copy));
}

} // namespace velloran
