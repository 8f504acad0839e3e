#include "operators/strandWidths.h"

#include "operators/detail/goldenGamma.h"
#include "strands/Polyline.h"
#include "strands/RampTable.h"
#include "strands/hash.h"

namespace velloran {

namespace {

using detail::goldenGamma;

constexpr uint64_t kFactorSalt = 0x3D17;

} // namespace

float widthFactor(uint64_t id, uint64_t seed, float randomness) {
    if (!(randomness > 0.0f))
        return 1.0f;
    const float v = unitFloat(hashMix(hashMix(hashCombine(id, seed ^ kFactorSalt)) + goldenGamma));
    return (2.0f * v - 1.0f) * randomness + 1.0f;
}

// Flattened so that the ramp's evaluation inlines into the loop: called, it was 7 % of a 1M
// Clump drag step.
[[gnu::flatten]] void writeProfileWidths(const Vec3f* points, uint64_t n, const RampTable& profile,
                                         float scale, float* out) {
    normalizedArcLengths(points, n, out);
    for (uint64_t k = 0; k < n; ++k)
        out[k] = profile.evaluate(out[k]) * scale;
}

} // namespace velloran
