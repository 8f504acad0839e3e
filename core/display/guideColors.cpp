/*
 * Picks guide colours: a palette entry by index, and a variant of a base colour per level, made by
 * shifting its hue, saturation and value in HSV.
 */
#include "display/guideColors.h"

#include "display/detail/hsvSectors.h"

#include <algorithm>
#include <cmath>

namespace velloran {

Vec3f paletteColor(std::span<const Vec3f> palette, int index) {
    if (palette.empty())
        return {0.02f, 0.2f, 0.92f};
    // A negative index takes the first colour and one past the end wraps: 7 in a palette of 3
    // gives entry 1.
    return palette[static_cast<std::size_t>(std::max(index, 0)) % palette.size()];
}

Vec3f guideLevelColor(const Vec3f& base, int level) {
    if (level <= 0)
        return base;
    const float v = std::max({base.x, base.y, base.z});
    const float lowest = std::min({base.x, base.y, base.z});
    const float d = v - lowest;
    const float s = v == 0.0f ? 0.0f : d / v;
    float h = 0.0f;
    if (d > 1e-6f) {
        // The red sector keeps the dividend's sign (fmod), so this hue may be negative; the
        // conversion below wraps it.
        if (v == base.x)
            h = std::fmod((base.y - base.z) / d, 6.0f);
        else if (v == base.y)
            h = (base.z - base.x) / d + 2.0f;
        else
            h = (base.x - base.y) / d + 4.0f;
        h /= 6.0f;
    }
    // Level 1 gives m 0.18; level 3 and up reach the cap of 0.5.
    const float m = std::min(0.5f, 0.18f * static_cast<float>(level));
    return detail::hsvSectors(h + 0.13f * static_cast<float>(level), s * (1.0f - 0.6f * m),
                              std::min(1.0f, v + m));
}

} // namespace velloran
