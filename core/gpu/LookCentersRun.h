#pragma once

#include "gpu/LookChain.h"
#include "gpu/LookPlan.h"

#include <memory>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::gpu {

// A fully lowered sub-run: a Clump's centers made by another branch, or a Merge's input b.
struct LookCentersRun {
    LookChain chain;
    std::shared_ptr<const StrandSet> strands; // what the sub-run starts from
    const ScalpMesh* scalp = nullptr;         // not owning: the scalp its roots lie on
    LookPlan plan;
};

} // namespace velloran::gpu
