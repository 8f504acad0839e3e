/*
 * Decides by a hash of the strand's id whether it strays, then rewrites its points from the input
 * polyline plus a noisy push that grows towards the tip. Further draws derive from the same hash,
 * so the result does not depend on other strands.
 */
#include "operators/makeFlyaway.h"

#include "graph/ScalarField.h"
#include "operators/detail/goldenGamma.h"
#include "strands/GradientNoise.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

using detail::goldenGamma;

// 0 up to start, rising smoothly to 1 at the tip.
float strayRamp(float t, float start) {
    // Handled apart because the division below would be by zero; only the tip itself then moves.
    if (start >= 1.0f)
        return t >= 1.0f ? 1.0f : 0.0f;
    const float u = std::clamp((t - start) / (1.0f - start), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

} // namespace

void makeFlyaway(const FlyawaySettings& settings, Vec3f* points, float* marks, uint64_t i) {
    const StrandSet& input = settings.input;
    const uint64_t h =
        hashCombine(input.ids.get()[i], static_cast<uint64_t>(settings.seed ^ 0xF1A7u));
    // A strand not chosen returns with its points and mark unwritten, as does one too short below.
    if (!(unitFloat(h) < settings.fraction.atStrand(input, i)))
        return;
    const uint64_t n = input.strandPointCount(i);
    if (n < 2)
        return;
    marks[i] = 1.0f;
    const float distance = settings.stray.atStrand(input, i);
    const uint64_t s = hashMix(h);
    const auto random = [s](uint64_t k) { return unitFloat(hashMix(s + (k - 1) * goldenGamma)); };
    const Vec3f origin{1000.0f * random(4), 1000.0f * random(3), 1000.0f * random(2)};
    // With lengthen at 0.2 the stretch lies between 1.1 and 1.2, so each stray gets at least half
    // of the lengthening.
    const float stretch = 1.0f + settings.lengthen * (0.5f + 0.5f * random(5));

    const Vec3f* original = input.strandPoints(i);
    Vec3f* out = points + input.offsets.get()[i];
    const Vec3f rootDirection = normalized(original[1] - original[0]);
    const float segments = static_cast<float>(n - 1);
    // Starts at 1, so the root point is never written.
    for (uint64_t j = 1; j < n; ++j) {
        const float t = static_cast<float>(j) / segments;
        const float at = segments * stretch * t;
        uint64_t below = at > 0.0f ? static_cast<uint64_t>(std::floor(at)) : 0;
        // Holding the index at the last segment lets f exceed 1, which extends the strand straight
        // past its tip: 5 points stretched by 1.1 put the last at 4.4, so segment 3 with f = 1.4.
        below = std::min(below, n - 2);
        const float f = at - static_cast<float>(below);
        const Vec3f base = original[below] + (original[below + 1] - original[below]) * f;
        const float ramp = strayRamp(t, settings.start);
        const Vec3f v = vectorFbmNoise({origin.x, origin.y, origin.z + settings.frequency * t},
                                       settings.seed, 1);
        // standOut blends from pure noise at 0 to the root direction at 1, whose push still varies
        // with the noise's length.
        const Vec3f direction = v * (1.0f - settings.standOut) +
                                rootDirection * ((0.5f * length(v) + 0.5f) * settings.standOut);
        out[j] = base + direction * (ramp * distance);
    }
}

} // namespace velloran
