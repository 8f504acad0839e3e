#pragma once

#include "strands/Vec3f.h"

#include <cmath>
#include <optional>

namespace velloran::detail {

// A ray direction whose length underflows to 0 though a component is not 0, scaled by a power of
// two so that its largest component lies in [0.5, 1): the same ray, each parameter t along it
// 2^exponent times the scaled ray's, and exactly so, since a power of two scales every product
// of a ray's tests without rounding. Nothing for any other direction; callers ask only once a
// direction's length came out 0, so that ordinary rays pay nothing for it.
struct ScaledDirection {
    Vec3f direction;
    int exponent = 0;
};

inline std::optional<ScaledDirection> underflowingDirection(const Vec3f& d) {
    if (length(d) != 0.0f)
        return std::nullopt;
    const float largest = std::fmax(std::fmax(std::fabs(d.x), std::fabs(d.y)), std::fabs(d.z));
    if (!(largest > 0.0f))
        return std::nullopt;
    int exponent = 0;
    std::frexp(largest, &exponent);
    return ScaledDirection{
        {std::ldexp(d.x, -exponent), std::ldexp(d.y, -exponent), std::ldexp(d.z, -exponent)},
        -exponent};
}

} // namespace velloran::detail
