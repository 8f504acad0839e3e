/*
 * Answers point queries against a tube's cross-section in normalised coordinates, where the round
 * shape is the unit circle and any other shape is the profile's outline. The round case is solved
 * in closed form, while the others go through signed distances that are positive inside. Random
 * points reuse the depth query as their inside test.
 */
#include "guides/outlineQueries.h"

#include "guides/TubeProfile.h"
#include "guides/detail/scaledOutlineSignedDistance.h"
#include "guides/tubeOutline.h"
#include "guides/unitFloatFromHash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

namespace {

// Multiples of the golden ratio that separate the random streams of one seed.
constexpr uint64_t goldenRatio = 0x9E3779B97F4A7C15ull;
constexpr uint64_t radiusStream = 2 * goldenRatio; // 0x3c6ef372fe94f82a
constexpr uint64_t angleStream = 3 * goldenRatio;  // 0xdaa66d2c7ddf743f

} // namespace

float outlineDepth(const TubeProfile& profile, bool round, float x, float y) {
    if (round)
        return 1.0f - std::sqrt(x * x + y * y);
    const float r = profile.inradius;
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    // Far outside, the box estimate spares the loop over the outline.
    if (ax > 1.0f + r || ay > 1.0f + r)
        return -(std::max(ax, ay) - 1.0f) / r;
    // Dividing by the inradius brings the distance to the scale of the round case, so a point 0.2
    // inside an outline of inradius 0.4 has depth 0.5.
    return outlineSignedDistance(profile.points, x, y) / r;
}

float outlineDistanceOutside(const TubeProfile& profile, bool round, float aspect, float x, float y,
                             float limit) {
    const float a = std::max(aspect, 1e-6f);
    const float bx = std::max(std::fabs(x) - 1.0f, 0.0f);
    const float by = std::max(std::fabs(a * y) - a, 0.0f);
    const float boxDistance = std::sqrt(bx * bx + by * by);
    if (boxDistance > limit)
        return boxDistance;
    if (round && a == 1.0f)
        return std::max(std::sqrt(x * x + y * y) - 1.0f, 0.0f);
    // The point's y is scaled by the same factor as the outline, so the distance is measured in
    // the stretched shape and not in profile coordinates.
    const float d = detail::scaledOutlineSignedDistance(profile.points, a, x, a * y);
    return d >= 0.0f ? 0.0f : -d;
}

ProfilePoint outlineRandomPoint(const TubeProfile& profile, bool round, uint64_t seed) {
    const uint64_t b = hashMix(seed);
    if (round) {
        // The square root makes the density even over the area: a draw of 0.25 gives radius 0.5,
        // and that inner disc holds a quarter of the area.
        const float r = std::sqrt(unitFloatFromHash(b + radiusStream));
        const float phi = 2.0f * std::numbers::pi_v<float> * unitFloatFromHash(b + angleStream);
        return {r * std::cos(phi), r * std::sin(phi)};
    }
    for (uint64_t i = 0; i < 64; ++i) {
        // Try i takes multiples 2i + 2 and 2i + 3 of the golden ratio, so try 0 uses 2 and 3 and
        // try 1 uses 4 and 5, and no two draws share an offset.
        const float x = 2.0f * unitFloatFromHash(b + (i + 1) * radiusStream) - 1.0f;
        const float y = 2.0f * unitFloatFromHash(b + i * radiusStream + angleStream) - 1.0f;
        if (outlineDepth(profile, false, x, y) >= 0.0f)
            return {x, y};
    }
    return profile.pole;
}

} // namespace velloran
