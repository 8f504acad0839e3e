/*
 * Links a refined stroke surface to the cage that holds the groom's data, and carries part lines
 * and flow arrows across. makeScalpLink settles the plan once; the four converters then branch on
 * whether it is set.
 */
#include "brush/ScalpLink.h"

#include "brush/StrokeHost.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/subdivideScalp.h"

namespace velloran {

PartSet ScalpLink::partsToStroke(const PartSet& parts) const {
    return plan ? remapPartSet(parts, *plan) : parts;
}

FlowSet ScalpLink::flowToStroke(const FlowSet& flow) const {
    if (!plan)
        return flow;
    // The lambda borrows the plan as a raw pointer, which holds because the link owns it
    // throughout the call.
    return remapFlowSet(flow, *base, *stroke, [plan = plan.get()](const StrandRoot& location) {
        return plan->refinedLocation(location);
    });
}

PartSet ScalpLink::partsToBase(const PartSet& parts) const {
    return plan ? cagePartSet(parts, *plan) : parts;
}

FlowSet ScalpLink::flowToBase(const FlowSet& flow) const {
    if (!plan)
        return flow;
    return remapFlowSet(flow, *stroke, *base, [plan = plan.get()](const StrandRoot& location) {
        return plan->baseLocation(location);
    });
}

ScalpLink makeScalpLink(const StrokeHost& host, std::shared_ptr<const ScalpMesh> stroke) {
    ScalpLink link;
    link.stroke = std::move(stroke);
    // The session hands brushes the refined surface, which records its refinement rather than
    // a requested level; both mean the groom's own data lives on a cage.
    if (link.stroke && (link.stroke->subdivisionLevels() > 0 || link.stroke->refinedLevel() > 0)) {
        std::shared_ptr<const ScalpMesh> base = host.paintScalp();
        // base is set only once a plan exists, as the converters dereference both surfaces
        // whenever plan is set.
        if (base && base != link.stroke) {
            link.plan = subdivisionPlanFor(*base, *link.stroke);
            if (link.plan)
                link.base = std::move(base);
        }
    }
    // Covers an unrefined surface, no separate paint scalp and a failed plan alike; with a null
    // stroke, base is null too.
    if (!link.plan)
        link.base = link.stroke;
    return link;
}

} // namespace velloran
