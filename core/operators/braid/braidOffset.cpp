/*
 * Fades a strand from its place in the woven lobe to a spread-out tail, and adds the fuzz on top.
 */
#include "operators/braid/braidOffset.h"

#include "operators/braid/BraidWeave.h"

#include <cmath>

namespace velloran {

BraidOffset braidOffset(const BraidWeave& weave, const BraidStrandDraws& strand, float t,
                        float width, float tailWeight, float fuzz, float a) {
    const Vec3f lobe = weave.lobePoint(strand.section, strand.u, strand.v, t, width);
    const float fan = tailWeight * width * 0.9f;
    float sf = static_cast<float>(std::sin(static_cast<double>(strand.fanAngle)));
    if (weave.style == BraidStyle::cornrow)
        sf = std::fabs(sf);
    const auto cf = static_cast<float>(std::cos(static_cast<double>(strand.fanAngle)));
    // Fuzz moves the strand sideways only and does not scale with the braid's width.
    const float fuzzOffset =
        static_cast<float>(std::sin(static_cast<double>(7.0f * a + strand.fuzzPhase))) * fuzz;
    // At tail weight 0.5 and width 0.2, half the lobe offset remains and the fan reaches 0.09.
    const float kept = 1.0f - tailWeight;
    return {kept * lobe.x + fan * cf + fuzzOffset, kept * lobe.y + fan * sf};
}

} // namespace velloran
