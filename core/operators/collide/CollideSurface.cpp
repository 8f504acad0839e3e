/*
 * Derives the distance limits of the collide code from its parameters and a field's cell size.
 */
#include "operators/collide/CollideSurface.h"

#include "mesh/MeshDistanceField.h"

#include <algorithm>

namespace velloran {

CollideSettings collideSettings(float offset, float maxDepth, float softness, float smoothing,
                                int32_t iterations) {
    CollideSettings settings;
    settings.offset = offset;
    settings.maxDepth = maxDepth;
    settings.softness = softness;
    settings.smoothing = smoothing;
    settings.iterations = iterations;
    settings.pushBand = offset + softness;
    // The larger limit is widened a little as slack for rounding: maxDepth 3 with offset 0.05 and
    // no softness gives 3.003001.
    settings.reach = std::max(maxDepth, offset + softness) * 1.001f + 1e-6f;
    return settings;
}

float collideMargin(const CollideSurface& surface) {
    return surface.field ? surface.field->cellSize * 3.4641016f : 0.0f;
}

} // namespace velloran
