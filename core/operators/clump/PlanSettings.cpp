/*
 * Turns the node's parameters into PlanSettings, setting only one of count and size so that the
 * other stays 0.
 */
#include "operators/clump/PlanSettings.h"

#include "graph/ParamSet.h"

#include <algorithm>
#include <cmath>

namespace velloran {

bool PlanSettings::yieldsClumps() const {
    return count != 0 || (std::isfinite(size) && size > 0.0f);
}

PlanSettings readPlanSettings(const ParamSet& params) {
    PlanSettings settings;
    if (params.getString("clumpBy", "count") == "size")
        settings.size = static_cast<float>(params.getNumber("size", 1.0));
    else
        settings.count = params.getInt("count", 300);
    // For example, 2.7 becomes 2 and -0.5 becomes 0, whatever range the parameter declares.
    const auto randomness = static_cast<float>(params.getNumber("randomness", 0.3));
    // NaN counts as 0.
    settings.randomness = randomness > 0.0f ? std::min(randomness, 2.0f) : 0.0f;
    return settings;
}

} // namespace velloran
