/*
 * Copies the three channels in order, without clamping or colour space conversion.
 */
#include "app/overlay/rgbConversions.h"

namespace velloran::app {

RGB rgbOf(const Vec3f& color) { return {color.x, color.y, color.z}; }

Vec3f vec3fOf(const RGB& color) { return Vec3f{color[0], color[1], color[2]}; }

} // namespace velloran::app
