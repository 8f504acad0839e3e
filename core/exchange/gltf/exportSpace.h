#pragma once

#include "exchange/gltf/GltfSceneOptions.h"
#include "strands/Vec3f.h"

namespace velloran {

// A groom point in glTF's Y-up frame (when zUp) and meters.
Vec3f exportPoint(const Vec3f& point, const GltfSceneOptions& options);

// A groom normal in glTF's Y-up frame (when zUp), normalised; (0, 1, 0) where it has no
// direction (zero or not finite), so the JSON writer's unit check always passes.
Vec3f exportNormal(const Vec3f& normal, const GltfSceneOptions& options);

} // namespace velloran
