/*
 * Moves points and normals from the groom's frame into the exported one; normals are turned but
 * not scaled.
 */
#include "exchange/gltf/exportSpace.h"

namespace velloran {
namespace {

// This is a pure rotation, so triangle winding survives: up (0, 0, 1) becomes (0, 1, 0).
Vec3f yUp(const Vec3f& v, bool zUp) { return zUp ? Vec3f{v.x, v.z, -v.y} : v; }

} // namespace

Vec3f exportPoint(const Vec3f& point, const GltfSceneOptions& options) {
    return yUp(point, options.zUp) * options.scale;
}

Vec3f exportNormal(const Vec3f& normal, const GltfSceneOptions& options) {
    const Vec3f n = normalized(yUp(normal, options.zUp));
    // Also false for NaN lengths.
    if (!(length(n) > 0.5f))
        return {0.0f, 1.0f, 0.0f};
    return n;
}

} // namespace velloran
