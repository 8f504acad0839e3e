/*
 * Scales the speed by one noise value and tilts the direction by another, taken at an offset point
 * with its own seed.
 */
#include "simulation/gustyWindVelocity.h"

#include "strands/GradientNoise.h"

#include <algorithm>

namespace velloran {

Vec3f gustyWindVelocity(const Vec3f& samplePoint, const Vec3f& direction, float speed, float gust,
                        uint64_t seedA, uint64_t seedB) {
    const float variation = gust > 0.0f ? fbmNoise(samplePoint, seedA, 2) : 0.0f;
    // With a gust of 1 and a variation of -0.8 the factor is -0.2, clamped to 0.
    const float magnitude = std::max(1.0f + 1.5f * gust * variation, 0.0f) * speed;
    if (gust > 0.0f) {
        const Vec3f turn =
            vectorFbmNoise(samplePoint + Vec3f{17.3f, -4.1f, 9.7f}, seedB, 1, nullptr);
        const Vec3f turned = direction + turn * (0.35f * gust);
        if (length(turned) > 0.000001f)
            return normalized(turned) * magnitude;
    }
    return direction * magnitude;
}

} // namespace velloran
