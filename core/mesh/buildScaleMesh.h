#pragma once

#include "mesh/ScaleMesh.h"
#include "mesh/ScaleMeshCache.h"
#include "strands/PrototypeResolver.h"

#include <cstdint>
#include <memory>

namespace velloran {

class ScalpMesh;
class StrandSet;

// A cap on the triangles of the scales whose preview is auto: past it they all become quads.
struct ScaleBudget {
    bool enabled = false;
    uint64_t maxTriangles = 0; // 0: no limit
};

// Bakes the scales and strand-bent instances of the strands' instance set into one mesh: each
// scale tilted, lifted and, on a scalp, conformed to the skin; following or bent along its
// strand; coloured from the strand's look; a quad when its prototype (built-in first, then the
// resolver, which may be empty) is missing or not valid, or past the budget. Scales whose
// content key matches the cache's previous build copy their vertices from it; the cache then
// holds this build. Null, with the cache reset, when there is nothing to bake. The scalp may be
// null (no conforming, no root UVs). Never throws for bad input: missing pieces degrade.
std::shared_ptr<const ScaleMesh> buildScaleMesh(ScaleMeshCache& cache, const StrandSet& strands,
                                                const std::shared_ptr<const ScalpMesh>& scalp,
                                                const PrototypeResolver& resolver,
                                                const ScaleBudget& budget);

// The same through a fresh cache: nothing is reused.
std::shared_ptr<const ScaleMesh> buildScaleMesh(const StrandSet& strands,
                                                const std::shared_ptr<const ScalpMesh>& scalp,
                                                const PrototypeResolver& resolver,
                                                const ScaleBudget& budget);

} // namespace velloran
