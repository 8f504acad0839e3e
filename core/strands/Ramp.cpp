/*
 * Evaluates a curve stored as keys, works out its smooth tangents and puts its keys in order. The
 * evaluation hands detail::evaluateRamp a callback to slope, so tangents are derived from the
 * current keys on demand, and keys that arrive unordered need sortKeys first. Repetition folds x
 * into one period and then takes the same path.
 */
#include "strands/Ramp.h"

#include "strands/detail/evaluateRamp.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

float secant(const RampKey& a, const RampKey& b) {
    const float h = b.position - a.position;
    // Keys that share a position have no finite slope; 0 keeps the division out of the tangents.
    return h > 0.0f ? (b.value - a.value) / h : 0.0f;
}

} // namespace

Ramp::Ramp(float value) : keys{{0.0f, value}} {}

float Ramp::evaluate(float x) const {
    return detail::evaluateRamp(*this, x, [this](std::size_t i) { return slope(i); });
}

float Ramp::slope(std::size_t i) const {
    const std::size_t n = keys.size();
    if (n < 2)
        return 0.0f;
    if (i == 0)
        return secant(keys[0], keys[1]);
    if (i == n - 1)
        return secant(keys[n - 2], keys[n - 1]);
    const float h1 = keys[i].position - keys[i - 1].position;
    const float h2 = keys[i + 1].position - keys[i].position;
    const float d1 = secant(keys[i - 1], keys[i]);
    const float d2 = secant(keys[i], keys[i + 1]);
    // At a peak, a valley or beside a flat segment the tangent is zero, which also keeps zero
    // secants out of the divisions below. With h1 = h2 = 1, d1 = 1 and d2 = 3 the result is 6 / (3
    // + 1) = 1.5.
    if (d1 * d2 <= 0.0f)
        return 0.0f;
    // Fritsch-Butland weighted harmonic mean: keeps monotone data monotone.
    return 3.0f * (h1 + h2) / ((2.0f * h2 + h1) / d1 + (2.0f * h1 + h2) / d2);
}

void Ramp::sortKeys() {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const RampKey& a, const RampKey& b) { return a.position < b.position; });
}

float Ramp::evaluateRepeat(float x, int32_t repeats, float scale, float offset) const {
    const int32_t n = std::max<int32_t>(repeats, 1);
    const float count = static_cast<float>(n);
    const float y = count * x * scale + offset;
    if (y <= 0.0f)
        return evaluate(0.0f);
    if (y >= count)
        return evaluate(1.0f);
    // With 3 repeats, scale 1 and offset 0, x = 0.5 gives y = 1.5 and reads the ramp at 0.5.
    return evaluate(y - std::floor(y));
}

Ramp linearRamp(float from, float to) {
    Ramp ramp;
    ramp.keys = {{0.0f, from}, {1.0f, to}};
    return ramp;
}

} // namespace velloran
