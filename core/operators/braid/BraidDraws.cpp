/*
 * Turns a strand's numbered draws into its section, lobe place and angles.
 */
#include "operators/braid/BraidDraws.h"

#include "strands/mathConstants.h"

#include <cmath>

namespace velloran {

BraidStrandDraws braidStrandDraws(const BraidDraws& draws, int32_t sections, float lobeFill) {
    BraidStrandDraws out;
    out.section = static_cast<int32_t>(draws.draw(2) % static_cast<uint64_t>(sections));
    const float angle = draws.uniform(3) * kTwoPi;
    // The square root spreads the places evenly: a draw of 0.25 gives half the radius, which
    // encloses a quarter of the disc.
    const float radius = std::sqrt(draws.uniform(4)) * lobeFill;
    out.u = static_cast<float>(std::cos(static_cast<double>(angle))) * radius;
    out.v = static_cast<float>(std::sin(static_cast<double>(angle))) * radius;
    out.fanAngle = draws.uniform(5) * kTwoPi;
    out.fuzzPhase = draws.uniform(6) * kTwoPi;
    return out;
}

} // namespace velloran
