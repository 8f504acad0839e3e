#pragma once

#include "reference/GuidesFromReferenceOptions.h"
#include "reference/PreparedView.h"
#include "reference/ReferenceTracer.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// The tracer of guide generation over the prepared views: the maximum length from the option
// or the photos' edge and hair lengths, the lift, the step (M / 80, at least 1.5 pixels at the
// scalp in every view), surface and gravity weights for short hair, collider signs, the
// distance bound and the mirror. Its options hold the symmetry resolved (auto becomes topology
// when the scalp's mirror table pairs 90% of its vertices, else none). No shell yet.
ReferenceTracer makeReferenceTracer(const ScalpMesh& scalp, std::vector<PreparedView> views,
                                    const GuidesFromReferenceOptions& options, float scalpSize);

} // namespace velloran
