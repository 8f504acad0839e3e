/*
 * Finds the two keys around t by binary search and blends them with the left key's interpolation,
 * once t outside the keys has been answered.
 */
#include "expression/evaluateCurve.h"

#include <algorithm>
#include <cmath>

namespace velloran {

Vec3f evaluateCurve(std::span<const CurveKey> keys, float t) {
    if (keys.empty())
        return {};
    if (std::isnan(t) || t < keys.front().position)
        return keys.front().value;
    if (t >= keys.back().position)
        return keys.back().value;
    // The early returns leave front.position <= t < back.position, so the search stops after the
    // first key and before the end, and both neighbours exist.
    const auto after = std::upper_bound(
        keys.begin(), keys.end(), t, [](float x, const CurveKey& key) { return x < key.position; });
    const CurveKey& b = *after;
    const CurveKey& a = *(after - 1);
    const float width = b.position - a.position;
    if (!(width > 0.0f))
        return b.value;
    const float s = (t - a.position) / width;
    const float s2 = s * s;
    const float s3 = s2 * s;
    switch (a.interpolation) {
    case CurveNone:
        return a.value;
    case CurveLinear:
        return a.value + (b.value - a.value) * s;
    case CurveSmooth:
        return a.value * (2.0f * s3 - 3.0f * s2 + 1.0f) + b.value * (s2 * (3.0f - 2.0f * s));
    default:
        // Tangents are slopes per unit of t, hence the factor width. At s = 0.5 the result is the
        // midpoint plus width / 8 times (a.tangent - b.tangent).
        return a.value + (b.value - a.value) * (3.0f * s2 - 2.0f * s3) +
               a.tangent * (width * (s3 - 2.0f * s2 + s)) + b.tangent * (width * (s3 - s2));
    }
}

} // namespace velloran
