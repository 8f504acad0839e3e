#pragma once

#include "graph/PortValue.h"

#include <memory>

namespace velloran {

class ParamSet;
class StrandSet;

// What the node hands on when no guide can shape the strands: the input itself, or, while
// limitDistance is above 0 and influenceChannel names a channel, a copy carrying that channel at
// 0 on every strand (no guide's influence).
PortValue passThrough(const ParamSet& params, std::shared_ptr<const StrandSet> strands);

} // namespace velloran
