/*
 * Turns a ramp and its Curve settings into a new ramp. Ease bakes the curve into evenly spaced
 * samples, while the other modes move and scale the existing keys.
 */
#include "fields/shapeCurve.h"

#include <algorithm>

namespace velloran {

namespace {

constexpr int easeSamples = 64;

// Smoothstep between the keys around w; the ramp's own value outside them.
float easedSample(const Ramp& curve, float w) {
    const std::vector<RampKey>& keys = curve.keys;
    // Past this check w lies at or after the first key and before the last, so the search below
    // finds a key that has another one before it.
    if (keys.size() < 2 || w < keys.front().position || w >= keys.back().position)
        return curve.evaluate(w);
    const auto next = std::upper_bound(
        keys.begin(), keys.end(), w, [](float x, const RampKey& key) { return x < key.position; });
    const RampKey& k0 = *(next - 1);
    const RampKey& k1 = *next;
    const float span = k1.position - k0.position;
    const float t = span > 0.0f ? (w - k0.position) / span : 0.0f;
    return k0.value + (k1.value - k0.value) * t * t * (3.0f - 2.0f * t);
}

} // namespace

Ramp shapeCurve(const Ramp& curve, ShapeCurveInterpolation interpolation, bool flip, float min,
                float max) {
    const float scale = max - min;
    Ramp out;
    if (interpolation == ShapeCurveInterpolation::ease) {
        out.keys.reserve(easeSamples + 1);
        for (int i = 0; i <= easeSamples; ++i) {
            // The step 1/64 is exact in binary, so the last sample lands on exactly 1.
            const float x = static_cast<float>(i) * (1.0f / easeSamples);
            out.keys.push_back({x, min + scale * easedSample(curve, flip ? 1.0f - x : x)});
        }
        return out;
    }
    out.keys = curve.keys;
    if (flip) {
        // Mirroring alone would leave the positions descending: keys at 0.25 and 1 become 0.75 and
        // 0, hence the reversal.
        std::reverse(out.keys.begin(), out.keys.end());
        for (RampKey& key : out.keys)
            key.position = 1.0f - key.position;
    }
    for (RampKey& key : out.keys)
        key.value = min + scale * key.value;
    out.linear = interpolation == ShapeCurveInterpolation::linear;
    return out;
}

} // namespace velloran
