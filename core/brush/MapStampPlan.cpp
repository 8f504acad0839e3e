/*
 * Turns the settings and one dab into a stamp plan, splitting strong smoothing into equal passes
 * and leaving paint at a single pass.
 */
#include "brush/MapStampPlan.h"

#include "brush/BrushToolSettings.h"

#include <cmath>

namespace velloran {

MapStampPlan strokeStampPlan(const BrushToolSettings& settings, const BrushParams& dab,
                             int32_t channels, bool invert, float smoothingScale) {
    MapStampPlan plan;
    plan.smooth = dab.mode == BrushMode::smooth;
    if (plan.smooth) {
        // A scale of 1 and strength of 2.5 give ceil(2.4999) = 3 passes of about 0.833 each.
        const float total = smoothingScale * settings.smoothStrength;
        // The small allowance keeps a strength a rounding above 1 in one pass.
        const float passes = std::ceil(total - 0.0001f);
        // A total of zero or NaN fails the comparison and gets one pass, so the division below
        // never meets zero.
        plan.passes = passes >= 2.0f ? static_cast<int32_t>(passes) : 1;
        plan.amount = total / static_cast<float>(plan.passes);
    } else {
        plan.passes = 1;
        plan.amount = dab.strength;
    }
    plan.strength = dab.strength;
    plan.color = channels == 4 ? paintColor(settings, invert)
                               : std::array<float, 4>{dab.value, dab.value, dab.value, dab.value};
    plan.channelMask = settings.paintChannels;
    plan.falloff = dab.falloff;
    plan.symmetryAxis = dab.symmetryAxis;
    plan.symmetryCenter = dab.symmetryCenter;
    plan.topologySymmetry = dab.topologySymmetry;
    return plan;
}

} // namespace velloran
