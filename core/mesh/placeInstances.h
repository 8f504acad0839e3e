#pragma once

#include "mesh/InstancePlacement.h"

#include <vector>

namespace velloran {

class InstanceSet;
class ScalpMesh;
class StrandSet;

// One placement per instance of the set that can be placed on these strands, in the set's
// order: instances whose strand id is missing, or whose strand has no points, are left out (the
// first strand of an id wins). Instances sit along their strand, scales flat on the skin at its
// root, every frame right-handed. The scalp may be null (scales then lie on their stored
// direction). Runs the instances in parallel; the result does not depend on the thread count.
std::vector<InstancePlacement> placeInstances(const InstanceSet& set, const StrandSet& strands,
                                              const ScalpMesh* scalp);

} // namespace velloran
