/*
 * Converts a hue, saturation and value to a colour by interpolating within one of six hue sectors.
 */
#include "display/detail/hsvSectors.h"

#include <cmath>

namespace velloran::detail {

Vec3f hsvSectors(float h, float s, float v) {
    if (!std::isfinite(h))
        h = 0.0f;
    const float scaled = (h - std::floor(h)) * 6.0f;
    // A tiny negative hue can round to a whole turn, making scaled exactly 6; the remainder brings
    // it back to sector 0.
    const int sector = static_cast<int>(scaled) % 6;
    const float f = scaled - std::floor(scaled);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

} // namespace velloran::detail
