#pragma once

#include "images/BrushFalloff.h"
#include "strands/Vec3f.h"

namespace velloran {

// The sphere of one dab: a point weighs the callback's value when one is set, else the
// falloff of its distance from the centre (falloffWeightAt).
struct DabSphere {
    Vec3f centre;
    float radius = 0.0f;
    BrushWeightCallback weight;
    BrushFalloff falloff;
};

// BrushFalloff::weight by another name, for dab code that has no falloff object at hand.
inline float falloffWeight(float distance, float radius, const BrushFalloff& falloff) {
    return falloff.weight(distance, radius);
}

} // namespace velloran
