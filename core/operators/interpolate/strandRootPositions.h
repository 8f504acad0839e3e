#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// Where every strand is bound from, in the scalp's rest pose.
struct RootPoints {
    // Per strand: the rest-pose root on the scalp (the first point where the scalp has no rest
    // position there), or without a scalp the first point; zero for a strand without points.
    std::vector<Vec3f> positions;
    // Per strand: 0 no points, 1 outside the fixed preview sample ("_preview" below 0.5), 2
    // active.
    std::vector<uint8_t> states;
};

RootPoints strandRootPositions(const StrandSet& strands, const ScalpMesh* scalp);

} // namespace velloran
