#pragma once

#include "simulation/SimCache.h"

#include <cstdint>
#include <memory>

namespace velloran {

class Graph;
class ScalpMesh;
struct EvalContext;

// What the Simulate node `id` consumes, its inputs evaluated in the graph, with their key when
// asked. `restScalp` is set when the groom follows its scalp: the guides, evaluated on it, are
// carried onto `scalp`. Throws what the graph throws.
SimInputs simulationInputs(Graph& graph, uint32_t id, const EvalContext& context,
                           const std::shared_ptr<const ScalpMesh>& scalp,
                           const ScalpMesh* restScalp, uint64_t* key);

} // namespace velloran
