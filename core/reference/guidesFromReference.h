#pragma once

#include "reference/GuidesFromReferenceOptions.h"
#include "reference/ReferenceGuideResult.h"
#include "reference/ReferenceView.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// Guides grown on the scalp from photos with solved cameras: views prepared, roots scattered
// (or the options' roots) and classified, each traced both ways through all views, the sense
// chosen by droop, support, arrows and neighbours, resampled, mirrored under symmetry, with
// the hair's look estimated. Throws std::invalid_argument "guidesFromReference: the scalp has
// no triangles", "guidesFromReference: no views" and the view preparation's messages.
ReferenceGuideResult guidesFromReference(const ScalpMesh& scalp,
                                         const std::vector<ReferenceView>& views,
                                         const GuidesFromReferenceOptions& options);

} // namespace velloran
