#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ScalarField;
class ScalpMesh;
class StrandSet;

// One evaluation's aim, read-only while strands turn. The fields are queried on `input`, the
// strands they were validated against.
struct AimSettings {
    const ScalarField& inclination;
    const ScalarField& roll;
    const ScalarField& strength;
    const StrandSet& input;
    const ScalpMesh* scalp = nullptr;
    // Roll 0 points along the scalp's U (else along `direction` laid onto the scalp).
    bool useUv = true;
    Vec3f direction;
    float inclinationRandom = 0.0f;
    float rollRandom = 0.0f;
    uint64_t seed = 0;
};

// Turns strand s rigidly about its root so that its first segment heads at the inclination
// from the scalp's normal and the roll about it, by the strength's share of the turn. Strands
// off the scalp stay.
void aimStrand(const AimSettings& aim, StrandSet& strands, uint64_t s);

} // namespace velloran
