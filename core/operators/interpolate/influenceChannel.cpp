/*
 * Gives the channel's name only under a positive limit; a missing limitDistance counts as 0.
 */
#include "operators/interpolate/influenceChannel.h"

#include "graph/ParamSet.h"

namespace velloran {

std::string influenceChannel(const ParamSet& params) {
    if (!(params.getNumber("limitDistance", 0.0) > 0.0))
        return {};
    return params.getString("influenceChannel", {});
}

} // namespace velloran
