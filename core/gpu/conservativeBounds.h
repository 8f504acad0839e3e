#pragma once

#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/MappedValues.h"
#include "strands/Vec3f.h"

#include <vector>

namespace velloran {
class StrandSet;
}

namespace velloran::gpu {

// A box sure to hold every point a run writes; all zero and not valid without start points.
struct LookBounds {
    Vec3f min{0.0f, 0.0f, 0.0f};
    Vec3f max{0.0f, 0.0f, 0.0f};
    bool valid = false;
};

// The start strands' box grown node by node by a cheap bound of how far each node can move a
// point, scaled by `growth`. Reads the plan only; never a GPU result.
LookBounds conservativeBounds(const std::vector<LookNode>& nodes, const MappedValues& mapped,
                              const std::vector<LookNodeInputs>& inputs, const StrandSet& strands,
                              float growth);

} // namespace velloran::gpu
