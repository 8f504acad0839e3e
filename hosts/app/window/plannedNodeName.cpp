/*
 * Looks up the name of the preview plan's start node, checking first that there is a plan and that
 * it has a graph.
 */
#include "app/window/plannedNodeName.h"

#include "app/viewport/GpuLookPreview.h"
#include "gpu/LookRun.h"
#include "graph/GraphDocument.h"

namespace velloran::app {

std::string plannedNodeName(const GpuLookPreview& preview) {
    const gpu::LookRun* plan = preview.currentPlan();
    if (!plan || !plan->graph)
        return {};
    return plan->graph->nodeName(plan->chain.start);
}

} // namespace velloran::app
