#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct CenterWeight;

// The centres of a plan as lists side by side: strand, clump id and nominal position.
struct CenterLists {
    std::vector<uint64_t> strands;
    std::vector<uint64_t> ids;
    std::vector<Vec3f> positions;
};

// Whether Clump's tube logic applies: followTubes on, "tubeId" with one value per strand and
// some value at or above 0, and "tubeU" and "tubeV" present.
bool tubesInUse(const StrandSet& strands, bool followTubes);

// Gives strands that fill tubes centres of their own: drops the centres rooted in a tube, then
// plans each tube's strands (tubeId at or above 0, in previews, of at least 2 points, passing
// the weight test) by their roots alone at the plan's spacing and appends their placed
// centres, tube after tube in ascending tubeId. Tubes are planned in parallel; the result does
// not depend on the thread count.
void addTubeCenters(const StrandSet& strands, const ScalpMesh* scalp, float spacing,
                    const CenterWeight& weight, uint64_t seed, double groomScale, float randomness,
                    CenterLists& centers);

} // namespace velloran
