#pragma once

#include "graph/StrandChanges.h"

namespace velloran {
class StrandSet;
}

namespace velloran::gpu {

// Which strands differ from before to after: all when the strand or point counts, the ids,
// the offsets or any root differ; none listed when both share one point array; else the
// strands whose points differ bytewise, ascending. Widths are not compared.
StrandChanges diffStrands(const StrandSet& before, const StrandSet& after);

} // namespace velloran::gpu
