/*
 * Compares squared distances from the sphere's centre to the nearest point of the box, so no
 * square root is needed.
 */
#include "brush/sphereReachesBox.h"

#include <algorithm>

namespace velloran {

bool sphereReachesBox(const Vec3f& centre, float radius, const Vec3f& boxMin, const Vec3f& boxMax) {
    // Zero between lo and hi, else the distance outside: for 0 to 1, a centre at 3 gives 2.
    const auto gap = [](float lo, float c, float hi) { return std::max({lo - c, 0.0f, c - hi}); };
    const float dx = gap(boxMin.x, centre.x, boxMax.x);
    const float dy = gap(boxMin.y, centre.y, boxMax.y);
    const float dz = gap(boxMin.z, centre.z, boxMax.z);
    const float r = radius * 1.0001f + 1e-6f;
    return r * r >= dx * dx + dy * dy + dz * dz;
}

} // namespace velloran
