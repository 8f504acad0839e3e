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

// The profile four points at a time: point by point it was two thirds of the Width node, 25 ms
// of a 1M drag step.
void writeProfileWidths(const Vec3f* points, uint64_t n, const RampTable& profile, float scale,
                        float* out) {
    normalizedArcLengths(points, n, out);
    profile.evaluateScaled(out, n, scale, out);
}

} // namespace velloran
