#pragma once

#include "strands/StrandSet.h"

namespace velloran {
struct GuideSet;
}

namespace velloran::app {

// One strand per guide of two or more points, in guide order, with the guide's id, root and
// points (widths 1); guides of fewer points are left out.
StrandSet guidesAsStrands(const GuideSet& guides);

} // namespace velloran::app
