/*
 * Turns a direction into signed degrees with atan2 and asin: (-1, 0, 0) gives azimuth -90, not
 * 270.
 */
#include "app/lookdev/lightAngles.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {

LightAngles lightAngles(const Vec3f& direction) {
    constexpr float degreesPerRadian = 57.295776f;
    return LightAngles{std::atan2(direction.x, direction.z) * degreesPerRadian,
                       std::asin(std::clamp(direction.y, -1.0f, 1.0f)) * degreesPerRadian};
}

} // namespace velloran::app
