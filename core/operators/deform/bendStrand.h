#pragma once

#include <cstdint>

namespace velloran {

class ScalarField;
class ScalpMesh;
class StrandSet;
class VectorField;

// What a strand bends toward: the scalp's normal at the root, its U direction, or `direction`
// laid onto the scalp.
enum class BendTarget { normal, tangent, direction };

// One evaluation's bend, read-only while strands bend. The fields are queried on `input`, the
// strands they were validated against.
struct BendSettings {
    const ScalarField& angle;
    const VectorField& direction;
    const StrandSet& input;
    const ScalpMesh* scalp = nullptr;
    BendTarget target = BendTarget::normal;
    float start = 0.0f;
    float end = 1.0f;
    float randomness = 0.0f;
    uint64_t seed = 0;
};

// Turns strand s about its root toward the target, evenly from `start` to `end` along it and
// rigidly past the end, never past the target (nor, toward the normal, below the tangent
// plane); segment lengths and the root are kept.
void bendStrand(const BendSettings& bend, StrandSet& strands, uint64_t s);

} // namespace velloran
