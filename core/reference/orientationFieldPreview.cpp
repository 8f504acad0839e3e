/*
 * Colours each pixel of an orientation field by hue sector, then darkens it by its clamped
 * confidence.
 */
#include "reference/orientationFieldPreview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velloran {

std::vector<uint8_t> orientationFieldPreview(const OrientationField& field, bool fromVectors) {
    const float pi = std::numbers::pi_v<float>;
    const std::size_t count =
        static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height);
    std::vector<uint8_t> rgb(3 * count);
    for (std::size_t p = 0; p < count; ++p) {
        float theta = field.angle[p];
        float c = field.strength[p];
        if (fromVectors) {
            const float vx = field.vectors[2 * p], vy = field.vectors[2 * p + 1];
            // Halving gives -pi/2 to pi/2, and the added pi keeps fmod's input positive, so the
            // angle lands in 0 to pi: the vector (0, -1) gives -pi/4, then 3pi/4.
            theta = std::fmod(std::atan2(vy, vx) / 2.0f + pi, pi);
            c = std::sqrt(vx * vx + vy * vy);
        }
        c = std::clamp(c, 0.0f, 1.0f);
        // The cap keeps an angle of exactly pi in the last sector; without it hue would reach 6.
        const float hue = std::min(theta / pi, 0.99999f) * 6.0f;
        const int sector = static_cast<int>(std::floor(hue));
        const float f = hue - static_cast<float>(sector);
        // Sector 5 has no case and keeps this starting colour, which runs from magenta back to
        // red.
        float color[3] = {1.0f, 0.0f, 1.0f - f};
        switch (sector) {
        case 0:
            color[0] = 1.0f, color[1] = f, color[2] = 0.0f;
            break;
        case 1:
            color[0] = 1.0f - f, color[1] = 1.0f, color[2] = 0.0f;
            break;
        case 2:
            color[0] = 0.0f, color[1] = 1.0f, color[2] = f;
            break;
        case 3:
            color[0] = 0.0f, color[1] = 1.0f - f, color[2] = 1.0f;
            break;
        case 4:
            color[0] = f, color[1] = 0.0f, color[2] = 1.0f;
            break;
        default:
            break;
        }
        for (int k = 0; k < 3; ++k)
            rgb[3 * p + static_cast<std::size_t>(k)] =
                static_cast<uint8_t>(std::lround(color[k] * c * 255.0f));
    }
    return rgb;
}

} // namespace velloran
