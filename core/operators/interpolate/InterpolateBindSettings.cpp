/*
 * Reads the bind parameters into one settings record and derives the guide counts from it in a
 * separate step, so a region can be recounted without the parameters.
 */
#include "operators/interpolate/InterpolateBindSettings.h"

#include "graph/ParamSet.h"

#include <algorithm>

namespace velloran {

InterpolateBindSettings interpolateBindSettings(const ParamSet& params, std::size_t guideCount,
                                                const PartLines* parts, bool scalpConnected) {
    InterpolateBindSettings settings;
    settings.neighbors = params.getInt("neighbors", 3);
    settings.single = settings.neighbors == 1;
    settings.reach = float(params.getNumber("reach", 1.5));
    settings.power = float(params.getNumber("power", 2.0));
    settings.followSurface = scalpConnected && params.getBool("followSurface", true);
    settings.surfaceLimit =
        settings.followSurface ? float(params.getNumber("limitDistance", 0.0)) : 0.0f;
    settings.parts = params.getBool("respectParts", true) ? parts : nullptr;
    return forGuideCount(settings, guideCount);
}

// Counts from neighbors, which stays as asked, so settings may be recounted for fewer or more
// guides.
InterpolateBindSettings forGuideCount(InterpolateBindSettings settings, std::size_t guideCount) {
    const uint64_t guides = guideCount;
    // With 3 neighbors and 100 guides, 14 candidates are examined; with 10 guides, 10. A negative
    // neighbors counts as 0.
    settings.kept = std::min(uint64_t(std::max<int64_t>(settings.neighbors, 0)), guides);
    if (settings.single && settings.parts == nullptr && !settings.followSurface)
        settings.candidates = 1;
    else
        settings.candidates = std::min(std::max<uint64_t>(4 * settings.kept + 2, 8), guides);
    return settings;
}

} // namespace velloran
