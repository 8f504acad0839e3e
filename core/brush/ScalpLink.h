#pragma once

#include "guides/FlowSet.h"
#include "guides/PartSet.h"

#include <memory>

namespace velloran {

class ScalpMesh;
class StrokeHost;
class SubdivisionPlan;

// The stroke's surface and the one the groom keeps its part lines and flow arrows on, with
// the subdivision plan between them (null when they are the same surface).
struct ScalpLink {
    std::shared_ptr<const ScalpMesh> stroke;
    std::shared_ptr<const ScalpMesh> base;
    std::shared_ptr<const SubdivisionPlan> plan;

    // Copies carried from the base onto the stroke surface, and back; plain copies without a
    // plan.
    PartSet partsToStroke(const PartSet& parts) const;
    FlowSet flowToStroke(const FlowSet& flow) const;
    PartSet partsToBase(const PartSet& parts) const;
    FlowSet flowToBase(const FlowSet& flow) const;
};

// The link of a stroke on `stroke`: a stroke surface that asks for subdivision or is refined is
// linked to the host's paint scalp when it refines that.
ScalpLink makeScalpLink(const StrokeHost& host, std::shared_ptr<const ScalpMesh> stroke);

} // namespace velloran
