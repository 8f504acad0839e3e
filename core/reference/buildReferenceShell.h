#pragma once

#include "reference/GuidesFromReferenceOptions.h"
#include "reference/HairShell.h"
#include "reference/ReferenceView.h"

#include <vector>

namespace velloran {

class ScalpMesh;

// The hair shell of the views on its own: the views prepared as guide generation does, a
// tracer of that maximum length (step maxLength / 80, the options' lift or 0.004 x the scalp
// size, weights 0.15, the symmetry of the options with auto as none).
HairShell buildReferenceShell(const ScalpMesh& scalp, const std::vector<ReferenceView>& views,
                              const GuidesFromReferenceOptions& options, float maxLength);

} // namespace velloran
