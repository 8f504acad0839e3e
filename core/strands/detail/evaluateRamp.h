#pragma once

#include "strands/Ramp.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velloran::detail {

// The cubic Hermite value at t of a segment of width h from (ya, slope ma) to (yb, slope mb),
// for floats or lanes of them (`constant` makes one of a float): the scalar and the lane
// evaluations share it, so that both give the same bits.
template <class T, class Constant>
T hermiteSegment(T t, T h, T ya, T yb, T ma, T mb, const Constant& constant) {
    const T two = constant(2.0f);
    const T three = constant(3.0f);
    const T t2 = t * t;
    const T t3 = t2 * t;
    return ma * h * (t3 - two * t2 + t) + (two * t3 - three * t2 + constant(1.0f)) * ya +
           (three * t2 - two * t3) * yb + (t3 - t2) * mb * h;
}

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
    return hermiteSegment(t, h, ya, yb, slopeOf(a), slopeOf(b), [](float c) { return c; });
}

} // namespace velloran::detail
