/*
 * Builds blank orientation fields and reads directions between pixels. A stored vector holds its
 * direction at twice the angle, so a line at angle a and the same line at a + pi give equal
 * vectors that can be averaged; sample blends the vectors first and halves the angle last.
 */
#include "reference/OrientationField.h"

#include <algorithm>
#include <cmath>

namespace velloran {

OrientationField zeroOrientationField(int32_t width, int32_t height) {
    OrientationField field;
    field.width = std::max(width, 0);
    field.height = std::max(height, 0);
    const std::size_t count =
        static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height);
    field.angle.assign(count, 0.0f);
    field.strength.assign(count, 0.0f);
    field.vectors.assign(2 * count, 0.0f);
    return field;
}

bool OrientationField::sample(float x, float y, float& dx, float& dy, float& confidence) const {
    // The comparisons are negated as a whole so that a NaN coordinate is refused too.
    if (width < 1 || height < 1 || !(x >= 0.0f && x < static_cast<float>(width)) ||
        !(y >= 0.0f && y < static_cast<float>(height)))
        return false;
    // For x = 2.25, u is 1.75: pixel 1 weighs 0.25 and pixel 2 weighs 0.75. The clamp repeats the
    // border pixel over the outer half pixel.
    const float u = std::clamp(x - 0.5f, 0.0f, static_cast<float>(width - 1));
    const float v = std::clamp(y - 0.5f, 0.0f, static_cast<float>(height - 1));
    const int32_t x0 = static_cast<int32_t>(u);
    const int32_t y0 = static_cast<int32_t>(v);
    const int32_t x1 = std::min(x0 + 1, width - 1);
    const int32_t y1 = std::min(y0 + 1, height - 1);
    const float fx = u - static_cast<float>(x0);
    const float fy = v - static_cast<float>(y0);
    const auto at = [&](int32_t px, int32_t py, int c) {
        return vectors[2 * (static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(px)) +
                       static_cast<std::size_t>(c)];
    };
    float vec[2];
    for (int c = 0; c < 2; ++c)
        vec[c] = ((1.0f - fx) * at(x0, y0, c) + fx * at(x1, y0, c)) * (1.0f - fy) +
                 ((1.0f - fx) * at(x0, y1, c) + fx * at(x1, y1, c)) * fy;
    // Neighbours that disagree cancel: equal parts of (1, 0) and (-1, 0), two perpendicular lines,
    // give confidence 0.
    confidence = std::sqrt(vec[0] * vec[0] + vec[1] * vec[1]);
    if (confidence <= 1e-6f) {
        dx = 1.0f;
        dy = 0.0f;
        return true;
    }
    // A vector (0, 1) has a = pi/2 and yields the 45 degree direction, about (0.71, 0.71).
    const float a = std::atan2(vec[1], vec[0]);
    dx = std::cos(0.5f * a);
    dy = std::sin(0.5f * a);
    return true;
}

} // namespace velloran
