/*
 * Gives a step its hair grid, or a reason why the GPU cannot run it. The grid is laid out from the
 * source node's cached strands and the groom's scalp, and that scalp's triangles are binned into a
 * floor for the same cells. Both are kept per node in the LookInputs cache and shared with the
 * caller by pointer. A refusal returns false with `reason` set and leaves `out` untouched.
 */
#include "gpu/HairGridInputs.h"

#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "mesh/ScalpMesh.h"
#include "simulation/HairGridGpuInputs.h"
#include "strands/StrandSet.h"

namespace velloran::gpu {

// A node's grid and what it was made from. Holding the two sources keeps them alive, so an equal
// pointer means the same object, not a new one at a reused address.
struct HairGridCacheEntry {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const HairGridInputs> inputs;
};

bool lowerHairGrid(LookInputs& cache, const GraphDocument& doc, const LookStep& step,
                   const ScalpMesh* runScalp, const std::shared_ptr<const ScalpMesh>& groomScalp,
                   LookNodeInputs& out, std::string& reason) {
    const std::string name = doc.nodeName(step.node);
    uint32_t source = 0;
    doc.graph.inputSource(step.node, 0, &source);
    const auto strands = cachedStrands(doc, source);
    if (!strands) {
        reason = "not evaluated";
        return false;
    }
    // A null runScalp passes, whatever the groom's scalp is.
    if (runScalp != nullptr && groomScalp.get() != runScalp) {
        reason = name + ": the groom's scalp is not at hand";
        return false;
    }
    auto& slot = cache.hairGridCache[step.node];
    if (!slot || slot->strands != strands || slot->scalp != groomScalp || !slot->inputs) {
        auto layout = std::make_shared<HairGridLayout>();
        std::string why;
        if (!hairGridGpuInputs(doc.graph.nodeOperatorConst(step.node).typeName(), *strands,
                               groomScalp, *layout, why)) {
            reason = name + ": " + why + " (the CPU's)";
            return false;
        }
        if (layout->coarsened) {
            reason = name + "'s hair spreads far wider than its scalp: its grid's cells coarsen "
                            "(the CPU's)";
            return false;
        }
        auto inputs = std::make_shared<HairGridInputs>();
        if (groomScalp) {
            const HairGridInputs* previous = slot ? slot->inputs.get() : nullptr;
            // The floor depends only on the scalp and the grid's two cell sizes.
            if (previous != nullptr && previous->floor && slot->scalp == groomScalp &&
                previous->layout->cellSize == layout->cellSize &&
                previous->layout->floorBand == layout->floorBand)
                inputs->floor = previous->floor;
            else
                inputs->floor =
                    binTrianglesToGrid(*groomScalp, layout->cellSize, layout->floorBand);
            if (!inputs->floor) {
                reason = name + ": its scalp is too large for its grid's cell (the CPU's)";
                return false;
            }
        }
        inputs->layout = std::move(layout);
        auto entry = std::make_shared<HairGridCacheEntry>();
        entry->strands = strands;
        entry->scalp = groomScalp;
        entry->inputs = std::move(inputs);
        // The slot is replaced only once the layout and any floor exist; a refusal above keeps the
        // earlier entry, whose floor can still serve a later lowering.
        slot = std::move(entry);
    }
    // Tested after the cache is filled, so the layout is kept even when this step is refused.
    if (!groomScalp && step.input != -1) {
        reason = name + " has no scalp: its grid's cell goes by the strands the run moves before "
                        "it (the CPU's)";
        return false;
    }
    out.hairGrid = slot->inputs;
    return true;
}

} // namespace velloran::gpu
