#pragma once

#include <vector>

namespace velloran {

class ScalarField;
class ScalpMesh;
class StrandSet;
struct PlumeFeather;

// Each feather's shaft, root, frame, length, reach, strength and swept box (the box its points
// sweep turning up to maxAngle), in parallel. The scalp may be null.
void measureFeathers(std::vector<PlumeFeather>& feathers, const StrandSet& strands,
                     const ScalpMesh* scalp, const ScalarField& strength, float maxAngle);

} // namespace velloran
