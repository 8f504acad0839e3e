/*
 * Converts colours between RGB and hue, saturation and value; shiftHue goes there, turns the hue
 * and comes back, leaving the wrap to hsvToRgb.
 */
#include "strands/Hsv.h"

#include "strands/clamp01.h"

#include <cmath>

namespace velloran {

Vec3f rgbToHsv(const Vec3f& rgb) {
    int largest = 0;
    float value = rgb.x;
    if (rgb.y > value) {
        largest = 1;
        value = rgb.y;
    }
    if (rgb.z > value) {
        largest = 2;
        value = rgb.z;
    }
    const float d = value - std::fmin(rgb.x, std::fmin(rgb.y, rgb.z));
    float hue = 0.0f;
    float saturation = 0.0f;
    if (d > 1e-8f) {
        // Hue counted in sixths of a turn from the largest channel: (0.2, 0.4, 0.8) gives -0.2 /
        // 0.6 + 4 = 3.67, so 0.61 turns.
        if (largest == 0)
            hue = (rgb.y - rgb.z) / d;
        else if (largest == 1)
            hue = (rgb.z - rgb.x) / d + 2.0f;
        else
            hue = (rgb.x - rgb.y) / d + 4.0f;
        hue /= 6.0f;
        // Below zero when red is largest and blue exceeds green: (1, 0, 0.5) gives -0.083, stored
        // as 0.917.
        if (hue < 0.0f)
            hue += 1.0f;
        if (value > 1e-8f)
            saturation = d / value;
    }
    return {hue, saturation, value};
}

Vec3f hsvToRgb(const Vec3f& hsv) {
    const float h6 = 6.0f * (hsv.x - std::floor(hsv.x));
    const float s = hsv.y;
    const float v = hsv.z;
    const auto channel = [&](float k) {
        const float c = clamp01(std::fabs(std::fmod(h6 + k, 6.0f) - 3.0f) - 1.0f);
        return v * (s * c + 1.0f - s);
    };
    return {channel(0.0f), channel(4.0f), channel(2.0f)};
}

Vec3f shiftHue(const Vec3f& color, float shift, float amount) {
    Vec3f hsv = rgbToHsv(color);
    hsv.x += shift * clamp01(amount);
    return hsvToRgb(hsv);
}

} // namespace velloran
