/*
 * Derives the cap's texture side from the request and its lift from the scalp's extent.
 */
#include "exchange/gltf/scalpCapSizes.h"

#include "mesh/Box3f.h"

#include <algorithm>

namespace velloran {

int32_t scalpTextureSize(int32_t requested, int32_t fallback) {
    // A request of 5 gives 16; the fallback is returned unclamped.
    if (requested >= 1)
        return std::clamp(requested, 16, 16384);
    return fallback > 0 ? fallback : 2048;
}

float scalpCapOffset(const ScalpMesh& scalp) {
    if (scalp.points().empty())
        return 0.0f;
    Box3f box;
    for (const Vec3f& p : scalp.points())
        box.extend(p);
    const Vec3f side = box.max - box.min;
    // A box of 20 x 25 x 18 gives 0.1.
    return 0.004f * std::max({side.x, side.y, side.z});
}

} // namespace velloran
