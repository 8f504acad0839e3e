/*
 * Reads a feather's turn profile and applies turns about its root; positionAlong yields the
 * fraction that turnAt takes.
 */
#include "operators/plume/PlumeFeather.h"

#include "strands/StrandFrames.h"
#include "strands/detail/wholeToInt64.h"

#include <algorithm>

namespace velloran {

float PlumeFeather::turnAt(float u) const {
    const float a = std::clamp(u, 0.0f, 1.0f) * 16.0f;
    // NaN reads station 0; the clamp keeps the last segment for u = 1.
    const auto k = static_cast<std::size_t>(std::clamp<int64_t>(detail::floorToInt64(a), 0, 15));
    // For u = 0.53, a is 8.48, so this lies 0.48 of the way from turn[8] to turn[9].
    return turn[k] + (turn[k + 1] - turn[k]) * (a - static_cast<float>(k));
}

float PlumeFeather::positionAlong(const Vec3f& p) const {
    // A zero or NaN reach gives 0 instead of a division.
    if (!(reach > 0.0f))
        return 0.0f;
    return std::clamp(dot(p - root, along) / reach, 0.0f, 1.0f);
}

Vec3f PlumeFeather::turned(const Vec3f& p, float angle) const {
    return root + rotateAboutAxis(p - root, side, angle);
}

float depthUnder(const PlumeFeather& f, float depth) {
    return depth > 0.0f ? depth : f.length * 0.25f;
}

} // namespace velloran
