/*
 * Packs three axes and an origin into sixteen floats, so that the translation lands in elements 12
 * to 14.
 */
#include "mesh/InstancePlacement.h"

namespace velloran {

std::array<float, 16> transformRows(const Vec3f& x, const Vec3f& y, const Vec3f& z,
                                    const Vec3f& origin) {
    return {x.x, x.y, x.z, 0.0f, y.x,      y.y,      y.z,      0.0f,
            z.x, z.y, z.z, 0.0f, origin.x, origin.y, origin.z, 1.0f};
}

} // namespace velloran
