/*
 * Checks one simulation's inputs against the key its frames were made from, steps the forked cache
 * by at most one frame and hands the resulting guides to the graph inputs.
 */
#include "session/DetachedSimulation.h"

#include "graph/GraphInputs.h"
#include "mesh/ScalpMesh.h"
#include "session/simulatedGuides.h"
#include "session/simulationInputs.h"

#include <stdexcept>

namespace velloran {

bool DetachedSimulation::run(Graph& graph, GraphInputs& inputs) {
    const ScalpMesh* rest = scalp ? restScalp.get() : nullptr;
    const SimInputs consumed = simulationInputs(graph, id, context, scalp, rest, &inputsKey);
    // inputsKey is already written when this refuses, so the key that was seen stays readable.
    if (expectedKey && *expectedKey != inputsKey)
        return false;
    if (!cache)
        return true;
    if (cache->frameCount() == 0)
        cache->start(consumed, inputsKey);
    else if (!cache->step(consumed, inputsKey, 1))
        throw std::runtime_error("Simulate '" + node + "': its guides changed; it starts again");
    SimulatedGuides simulated = cachedSimulationGuides(*cache, frame, 0.0);
    // rest is null whenever scalp is, so testing rest covers both dereferences.
    if (simulated.first && rest)
        simulated = followedAlongScalp(std::move(simulated), *scalp, *rest);
    inputs.set(simCacheKey(node), PortValue(std::move(simulated.first)), simulated.second);
    return true;
}

} // namespace velloran
