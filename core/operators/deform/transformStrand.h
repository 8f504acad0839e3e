#pragma once

#include "mesh/Mat3f.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ScalarField;
class ScalpMesh;
class StrandSet;

// One evaluation's transform, read-only while strands move. `scale` is queried on `input`,
// the strands it was validated against.
struct TransformSettings {
    const ScalarField& scale;
    const StrandSet& input;
    const ScalpMesh* scalp = nullptr;
    // About the pivot in world axes (else about each root in its root's frame).
    bool world = false;
    Vec3f translate;
    // Degrees about x, then y, then z.
    Vec3f rotate;
    Vec3f pivot;
    Vec3f translateRandom;
    Vec3f rotateRandom;
    float scaleRandom = 0.0f;
    uint64_t seed = 0;
    bool hasTranslateRandom = false;
    bool hasRotateRandom = false;
    // eulerRotation of `rotate` about the world axes.
    Mat3f worldRotation;
};

// Scales, turns and moves every point of strand s, the root included: about its root in the
// root's frame, or about the pivot in world axes, each with its random share per strand.
void transformStrand(const TransformSettings& transform, StrandSet& strands, uint64_t s);

} // namespace velloran
