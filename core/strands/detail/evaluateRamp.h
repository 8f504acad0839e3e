#pragma once

#include "strands/Ramp.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velloran::detail {

// Ramp::evaluate with slope(i) from `slopeOf`, so that worked-out slopes give the same bits.
// In a header so that a table read at every point inlines it.
template <class SlopeOf>
float evaluateRamp(const Ramp& ramp, float x, const SlopeOf& slopeOf) {
    const std::vector<RampKey>& keys = ramp.keys;
    if (keys.empty())
        return 1.0f;
    if (!(x > keys.front().position))
        return keys.front().value;
    if (x >= keys.back().position)
        return keys.back().value;
    const auto upper = std::upper_bound(keys.begin(), keys.end(), x,
                                        [](float v, const RampKey& k) { return v < k.position; });
    const auto b = static_cast<std::size_t>(upper - keys.begin());
    const std::size_t a = b - 1;
    const float h = keys[b].position - keys[a].position;
    if (h <= 0.0f)
        return keys[b].value;
    const float t = (x - keys[a].position) / h;
    const float ya = keys[a].value;
    const float yb = keys[b].value;
    if (ramp.linear)
        return (yb - ya) * t + ya;
    const float ma = slopeOf(a);
    const float mb = slopeOf(b);
    const float t2 = t * t;
    const float t3 = t2 * t;
    return ma * h * (t3 - 2.0f * t2 + t) + (2.0f * t3 - 3.0f * t2 + 1.0f) * ya +
           (3.0f * t2 - 2.0f * t3) * yb + (t3 - t2) * mb * h;
}

} // namespace velloran::detail
