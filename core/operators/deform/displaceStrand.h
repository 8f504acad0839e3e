#pragma once

#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ProfileTable;
class ScalarField;
class ScalpMesh;
class StrandSet;
class VectorField;

// One evaluation's displacement, read-only while strands move. The fields are queried on
// `input`, the strands they were validated against.
struct DisplaceSettings {
    const ScalarField& distance;
    const VectorField& direction;
    const ProfileTable& profile;
    const StrandSet& input;
    const ScalpMesh* scalp = nullptr;
    // The distance varies along a strand.
    bool perPoint = false;
    // Along the scalp's normal at roots on it; else along the direction.
    bool useNormal = true;
    // `direction`'s constant normalised, or zero when shorter than 1e-6.
    Vec3f constantDirection;
};

// Moves every point of strand s but the root along one direction by the distance times the
// profile there.
void displaceStrand(const DisplaceSettings& displace, StrandSet& strands, uint64_t s);

} // namespace velloran
