/*
 * Converts colours between RGB and hue, saturation and lightness, and uses both directions to
 * adjust a colour. A saturation above 1 marks a colour outside 0 to 1 and selects the matching
 * inverse branch in hslToRgb.
 */
#include "expression/detail/hslColor.h"

#include <algorithm>
#include <cmath>

namespace velloran::detail {

Vec3f rgbToHsl(const Vec3f& c) {
    const float mn = std::min({c.x, c.y, c.z});
    const float mx = std::max({c.x, c.y, c.z});
    const float l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    if (d < 1e-6f)
        return {0.0f, 0.0f, l};
    float s = 0.0f;
    // Minimum -0.2 and maximum 0.4 give l = 0.1 and s = 1.2; hslToRgb then gets q = 0.2 + 1.2 - 1
    // = 0.4 and p = -0.2, the same two values.
    if (l <= 0.5f)
        s = mn < 0.0f ? 1.0f - mn : d / (mx + mn);
    else
        s = mx > 1.0f ? mx : d / (2.0f - mx - mn);
    float hue = 0.0f;
    if (c.x == mx)
        hue = (c.y - c.z) / d;
    else if (c.y == mx)
        hue = (c.z - c.x) / d + 2.0f;
    else
        hue = (c.x - c.y) / d + 4.0f;
    // The hue is negative when red is largest and blue exceeds green: (1, 0, 0.5) gives -0.5 / 6,
    // wrapped to about 0.917.
    const float sixth = hue / 6.0f;
    return {sixth - std::floor(sixth), s, l};
}

float hueChannel(float p, float q, float t) {
    t -= std::floor(t);
    // Over one turn the channel climbs from p to q, stays at q, falls back and stays at p.
    if (t < 0.16666667f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 0.6666667f)
        return p + (q - p) * (0.6666667f - t) * 6.0f;
    return p;
}

Vec3f hslToRgb(const Vec3f& hsl) {
    const float h = hsl.x;
    const float s = hsl.y;
    const float l = hsl.z;
    if (s <= 0.0f)
        return {l, l, l};
    float q = 0.0f;
    if (l < 0.5f)
        q = s > 1.0f ? 2.0f * l + s - 1.0f : l * s + l;
    else
        q = s > 1.0f ? s : l + s - l * s;
    const float p = 2.0f * l - q;
    constexpr float third = 0.33333334f;
    return {hueChannel(p, q, h + third), hueChannel(p, q, h), hueChannel(p, q, h - third)};
}

Vec3f hsiAdjust(const Vec3f& rgb, float hueShift, float satScale, float intensityScale) {
    Vec3f hsl = rgbToHsl(rgb);
    // No wrap is needed here, as hueChannel wraps each position itself.
    hsl.x += hueShift / 360.0f;
    hsl.y *= satScale;
    return hslToRgb(hsl) * intensityScale;
}

} // namespace velloran::detail
